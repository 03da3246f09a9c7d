// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/BloqueoCarpeta.h"
#include "hostlist/Documento.h"
#include "hostlist/EInOutError.h"
#include "hostlist/FicheroTexto.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/ListaTipos.h"
#include "hostlist/SesionBarrido.h"
#include "hostlist/VigilanciaDatos.h"
#include "support/ApoyoPruebas.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Datos = QStringLiteral("IP_Data.dat");

// A new file renamed over the list, as editors and the program itself save.
bool Reemplazar(const QByteArray& bytes, const char* temporal = "otro.tmp") {
    EscribirBytes(QString::fromLatin1(temporal), bytes);
    return std::rename(temporal, "IP_Data.dat") == 0;
}

// The file's times put back, so a rewrite in place does not look half-done.
void Envejecer(const QString& ruta = Datos) {
    const timespec hace[2] = {{time(nullptr) - 10, 0}, {time(nullptr) - 10, 0}};
    QVERIFY(utimensat(AT_FDCWD, QFile::encodeName(ruta).constData(), hace, 0) == 0);
}

std::vector<Entrada> Tres() {
    return {{"alfa", "10.0.0.1", "Web"}, {"beta", "10.0.0.2", "Web"}, {"gamma", "10.0.0.3", "Base"}};
}

std::vector<Entrada> EntradasDe(const ListaEntradas& l) {
    std::vector<Entrada> r;
    for (int i = 0; i < l.Cuenta(); ++i)
        r.push_back(l.EntradaEn(i));
    return r;
}

// The file's entries, read as the program reads them.
std::vector<Entrada> EntradasDelFichero() {
    ListaTipos tipos;
    ListaEntradas lista(tipos);
    LeerFicheroDatos(lista);
    return EntradasDe(lista);
}

// A document over the folder as it stands, loaded.
// Enough entries that the file is read again, and re-sorted, on a worker.
std::vector<Entrada> MuchasParaAparte() {
    std::vector<Entrada> muchas;
    for (int i = 0; i < 100000; ++i)
        muchas.push_back({"servidor-" + QByteArray::number((i * 7919) % 100000) + ".ejemplo.es",
                          "10." + QByteArray::number(i % 250) + ".0." + QByteArray::number(i % 7),
                          "Tipo " + QByteArray::number(i % 500)});
    return muchas;
}

std::unique_ptr<Documento> Abrir() {
    auto d = std::make_unique<Documento>();
    d->CargarDatos();
    return d;
}

} // namespace

Q_DECLARE_METATYPE(Entrada)

class PruebaDocumento : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qRegisterMetaType<EInOutError>(); }

    // Loads, saves, and tells of each.
    void cargaYGuardado() {
        DirectorioTemporal dir;
        auto d = Abrir();
        QVERIFY(QFileInfo::exists(Datos)); // made empty at the first start
        QSignalSpy guardadas(d.get(), &Documento::Guardada);
        d->Anadir({"beta", "10.0.0.2", "Web"});
        d->Anadir({"alfa", "10.0.0.1", "Base"});
        QCOMPARE(guardadas.count(), 2);
        QCOMPARE(LeerBytes(Datos), Fichero({{"alfa", "10.0.0.1", "Base"}, {"beta", "10.0.0.2", "Web"}}));
        QCOMPARE(Tipos(d->Tipos()), (QList<QByteArray>{"Base", "Web"}));
        QCOMPARE(d->Pendientes(), 0);

        d->Quitar("alfa");
        QCOMPARE(LeerBytes(Datos), Fichero({{"beta", "10.0.0.2", "Web"}}));
        QCOMPARE(Tipos(d->Tipos()), QList<QByteArray>{"Web"});
    }

    // What a save says reaches its listeners with the folder's lock let go: a box opened there must
    // not hold other programs' changes back.
    void avisaSinElCerrojo() {
        DirectorioTemporal dir;
        auto d = Abrir();
        const auto libre = [] {
            const int fd = ::open(BloqueoCarpeta::NombreFichero.toLocal8Bit().constData(), O_RDWR);
            if (fd < 0)
                return false;
            struct flock l {};
            l.l_type = F_WRLCK;
            l.l_whence = SEEK_SET;
            l.l_start = 0;
            l.l_len = 1;
            const bool tomado = fcntl(fd, F_OFD_SETLK, &l) == 0;
            ::close(fd);
            return tomado;
        };
        QList<bool> libreAlAvisar;
        connect(d.get(), &Documento::Guardada, this, [&] { libreAlAvisar << libre(); });
        connect(d.get(), &Documento::FalloAlGuardar, this, [&] { libreAlAvisar << libre(); });
        d->Anadir({"alfa", "10.0.0.1", "Base"});
        QVERIFY(QFile::remove(Datos));
        QVERIFY(QDir().mkdir(Datos)); // a folder in the file's place: the save fails
        QVERIFY(!MensajeDe([&] { d->Anadir({"beta", "10.0.0.2", "Web"}); }).isEmpty());
        QCOMPARE(libreAlAvisar, (QList<bool>{true, true}));
    }

    // A change others made is taken in whichever way they wrote it; the program's own saves, a touch
    // and a rewrite with the same bytes are no change.
    void recargaSoloConOtroContenido_data() {
        QTest::addColumn<bool>("renombrando");
        QTest::newRow("en su sitio") << false;
        QTest::newRow("por renombre") << true;
    }
    void recargaSoloConOtroContenido() {
        QFETCH(bool, renombrando);
        DirectorioTemporal dir;
        EscribirBytes(Datos, Fichero(Tres()));
        auto d = Abrir();
        QSignalSpy recargas(d.get(), &Documento::Recargada);
        d->GuardarDatos();
        d->RecargarSiCambiado();
        QCOMPARE(recargas.count(), 0);

        const QByteArray nuevo = Fichero({{"delta", "10.0.0.4", "Web"}});
        if (renombrando)
            QVERIFY(Reemplazar(nuevo));
        else {
            EscribirBytes(Datos, nuevo);
            Envejecer();
        }
        d->RecargarSiCambiado();
        QCOMPARE(recargas.count(), 1);
        QCOMPARE(Nombres(d->Lista()), QList<QByteArray>{"delta"});

        // Touched, then written again byte for byte by someone else.
        Envejecer();
        d->Vigilancia().MirarAhora();
        d->RecargarSiCambiado();
        QVERIFY(Reemplazar(nuevo));
        d->RecargarSiCambiado();
        QCOMPARE(recargas.count(), 1);
        QVERIFY(!d->Vigilancia().CambiadoFuera()); // the watch has nothing more to tell
    }

    // A big file changed outside is read and ordered on a worker: the list stays as it was until
    // the event loop puts the new one in place. A command meanwhile takes the change in itself; a
    // change to the list meanwhile (a sweep's) drops the worker's list and has the file looked at
    // again.
    void recargaGrandeAparte() {
        DirectorioTemporal dir;
        EscribirBytes(Datos, Fichero(Tres()));
        auto d = Abrir();
        QSignalSpy recargas(d.get(), &Documento::Recargada);
        QSignalSpy avisos(d.get(), &Documento::CambioDeFuera);
        std::vector<Entrada> muchas;
        for (int i = 0; i < 100000; ++i)
            muchas.push_back({"servidor-" + QByteArray::number((i * 7919) % 100000) + ".ejemplo.es",
                              "10.0." + QByteArray::number(i % 250) + ".1", i % 3 ? "Web" : "Base"});
        const QByteArray grande = Fichero(muchas);
        QVERIFY(grande.size() >= 4 * 1024 * 1024);
        QVERIFY(Reemplazar(grande));
        d->RecargarSiCambiado();
        QVERIFY(d->RecargaEnCurso());
        QCOMPARE(d->Lista().Cuenta(), 3);
        QTRY_COMPARE(recargas.count(), 1);
        QVERIFY(!d->RecargaEnCurso());
        QCOMPARE(EntradasDe(d->Lista()), EntradasDelFichero());

        muchas[0].ip = "10.9.9.9";
        QVERIFY(Reemplazar(Fichero(muchas)));
        d->RecargarSiCambiado();
        QVERIFY(d->RecargaEnCurso());
        d->Anadir({"nuevo", "10.0.0.5", "Web"});
        QVERIFY(!d->RecargaEnCurso());
        QCOMPARE(recargas.count(), 2);
        QCOMPARE(d->Lista().Cuenta(), 100001);
        QCOMPARE(d->Lista().EntradaEn(d->Lista().PosicionDe(muchas[0].nombre)).ip, QByteArray("10.9.9.9"));
        QCOMPARE(EntradasDe(d->Lista()), EntradasDelFichero());

        muchas[1].ip = "10.8.8.8";
        QVERIFY(Reemplazar(Fichero(muchas)));
        const int antes = static_cast<int>(avisos.count());
        d->RecargarSiCambiado();
        QVERIFY(d->RecargaEnCurso());
        d->Lista().InsertarEntrada("del barrido", "10.0.0.6", "Web");
        QTRY_VERIFY(!d->RecargaEnCurso());
        QVERIFY(avisos.count() > antes);
        QCOMPARE(recargas.count(), 2);
        QCOMPARE(d->Lista().Cuenta(), 100002);
        d->RecargarSiCambiado();
        QTRY_COMPARE(recargas.count(), 3);
        QCOMPARE(EntradasDe(d->Lista()), EntradasDelFichero());
        QTest::qWait(50);
        QCOMPARE(recargas.count(), 3);
    }

    // A big list re-sorted by a header click is ordered on a worker, from its file, while the event
    // loop runs on: the list keeps its rows and its mode until the new order is put in place, and
    // then holds what re-sorting it where it stands gives. A command meanwhile waits for it and
    // keeps its effect; so does a second re-sort.
    void reordenarGrandeAparte() {
        DirectorioTemporal dir;
        const std::vector<Entrada> muchas = MuchasParaAparte();
        EscribirBytes(Datos, Fichero(muchas));
        auto d = Abrir();
        d->GuardarDatos(); // the file in list order, as the program leaves it
        const QByteArray guardado = LeerBytes(Datos);
        const auto reordenada = [&d](Orden modo) {
            ListaTipos tipos;
            ListaEntradas lista(tipos);
            lista.InsertarVarias(EntradasDe(d->Lista()));
            lista.Reordenar(modo);
            return EntradasDe(lista);
        };
        const std::vector<Entrada> porIp = reordenada(Orden::PorIP);
        d->Reordenar(Orden::PorIP);
        QVERIFY(d->RecargaEnCurso());
        QCOMPARE(d->Lista().ModoOrden(), Orden::PorNombre);
        QTRY_VERIFY(!d->RecargaEnCurso());
        QCOMPARE(d->Lista().ModoOrden(), Orden::PorIP);
        QCOMPARE(EntradasDe(d->Lista()), porIp);
        QCOMPARE(LeerBytes(Datos), guardado);

        d->Reordenar(Orden::PorTipo);
        QVERIFY(d->RecargaEnCurso());
        d->Anadir({"nuevo", "10.0.0.5", "Tipo 3"});
        QVERIFY(!d->RecargaEnCurso());
        QCOMPARE(d->Lista().ModoOrden(), Orden::PorTipo);
        QCOMPARE(EntradasDe(d->Lista()), reordenada(Orden::PorTipo));
        QCOMPARE(d->Lista().Cuenta(), 100001);
        QCOMPARE(EntradasDelFichero(), reordenada(Orden::PorNombre));

        d->Reordenar(Orden::PorNombre);
        QVERIFY(d->RecargaEnCurso());
        d->Reordenar(Orden::PorIP);
        QVERIFY(!d->RecargaEnCurso());
        QCOMPARE(d->Lista().ModoOrden(), Orden::PorIP);
        QCOMPARE(EntradasDe(d->Lista()), reordenada(Orden::PorIP));

        // Done on a worker, a re-sort is one step of the history as any other.
        d->Reordenar(Orden::PorNombre);
        QTRY_VERIFY(!d->RecargaEnCurso());
        d->GuardarDatos();
        const QByteArray porNombre = LeerBytes(Datos);
        d->Reordenar(Orden::PorTipo);
        QVERIFY(d->RecargaEnCurso());
        QTRY_VERIFY(!d->RecargaEnCurso());
        QCOMPARE(d->Lista().ModoOrden(), Orden::PorTipo);
        d->Deshacer();
        QCOMPARE(d->Lista().ModoOrden(), Orden::PorNombre);
        QCOMPARE(LeerBytes(Datos), porNombre);
        d->Rehacer();
        QCOMPARE(d->Lista().ModoOrden(), Orden::PorTipo);
        QCOMPARE(EntradasDe(d->Lista()), reordenada(Orden::PorTipo));
    }

    // An undo or redo asked for while a header-click re-sort runs on its worker comes after it: it
    // takes the re-sort, the last thing done, and not the step before it.
    void deshacerDuranteReordenAparte() {
        DirectorioTemporal dir;
        EscribirBytes(Datos, Fichero(MuchasParaAparte()));
        auto d = Abrir();
        d->GuardarDatos();
        // The step before the re-sort an addition: the undo leaves it.
        d->Anadir({"nuevo", "10.0.0.5", "Tipo 3"});
        d->Reordenar(Orden::PorIP);
        QVERIFY(d->RecargaEnCurso());
        d->Deshacer();
        QTRY_VERIFY(!d->RecargaEnCurso());
        QCOMPARE(d->Lista().ModoOrden(), Orden::PorNombre);
        QVERIFY(d->Lista().EntradaDe("nuevo").has_value());
        // Redone while a later re-sort runs: that one is done first, and the redo has nothing left.
        d->Reordenar(Orden::PorTipo);
        QVERIFY(d->RecargaEnCurso());
        d->Rehacer();
        QTRY_VERIFY(!d->RecargaEnCurso());
        QCOMPARE(d->Lista().ModoOrden(), Orden::PorTipo);
        // The step before the re-sort another re-sort: the undo goes back to that one's order.
        d->Reordenar(Orden::PorNombre);
        QVERIFY(d->RecargaEnCurso());
        d->Deshacer();
        QTRY_VERIFY(!d->RecargaEnCurso());
        QCOMPARE(d->Lista().ModoOrden(), Orden::PorTipo);
        QVERIFY(d->Lista().EntradaDe("nuevo").has_value());
    }

    // The list emptied and refilled by a sweep, and the document gone, while a re-sort reads the
    // rows: nothing it reads is freed (the sanitizers' run sees to that), and its order stays out.
    void vaciarDuranteReordenAparte() {
        DirectorioTemporal dir;
        EscribirBytes(Datos, Fichero(MuchasParaAparte()));
        auto d = Abrir();
        d->GuardarDatos();
        d->Reordenar(Orden::PorTipo);
        QVERIFY(d->RecargaEnCurso());
        {
            auto s = d->EmpezarBarrido();
            QVERIFY(s);
            s->VaciarLista();
            s->InsertarVarias({{"solo", "10.9.9.9", "Z"}, {"otro", "10.9.9.8", "A"}});
            QTRY_VERIFY(!d->RecargaEnCurso());
            QCOMPARE(d->Lista().Cuenta(), 2);
            QCOMPARE(d->Lista().ModoOrden(), Orden::PorTipo);
            QCOMPARE(d->Lista().NombreEn(0), QByteArrayView("otro"));
            s->RecargarLista();
        }
        d->Reordenar(Orden::PorIP);
        QVERIFY(d->RecargaEnCurso());
        d = nullptr;
    }

    // The watch tells of a change by itself, and not of the document's own saves.
    void laVigilanciaAvisa() {
        DirectorioTemporal dir;
        auto d = Abrir();
        QSignalSpy avisos(d.get(), &Documento::CambioDeFuera);
        d->Anadir({"alfa", "10.0.0.1", "Web"});
        d->Vigilancia().MirarAhora();
        QCOMPARE(avisos.count(), 0);
        QVERIFY(Reemplazar(Fichero(Tres())));
        // At once with the system's notices, otherwise at the next look.
        QTRY_VERIFY_WITH_TIMEOUT(avisos.count() > 0,
                                 d->Vigilancia().ConAvisos() ? 500 : 3 * VigilanciaDatos::IntervaloMs);
    }

    // The identity noted is the one of the file actually read: a file put in place right after the
    // read is still a change, however soon it came (the program used to look at the path after
    // reading, and took the newcomer for what it had read).
    void reemplazoDuranteLaLectura() {
        DirectorioTemporal dir;
        // Big enough for a load to take a while; each version is told by its first name.
        const auto version = [](int v) {
            std::vector<Entrada> e{{"v" + QByteArray::number(v), "10.0.0.1", "Web"}};
            for (int i = 0; i < 2000; ++i)
                e.push_back({"servidor" + QByteArray::number(i) + ".example", "10.0.0.2", "Web"});
            return Fichero(e);
        };
        const QByteArray versiones[2] = {version(1), version(2)};
        EscribirBytes(Datos, versiones[0]);
        int mal = 0;
        for (int i = 0; i < 100; ++i) {
            // New versions put in place one after another until the load has ended.
            std::atomic<bool> seguir{true};
            std::atomic<int> puestas{0};
            std::unique_ptr<QThread> escritor(QThread::create([&] {
                for (int v = 0; seguir; ++v) {
                    Reemplazar(versiones[v % 2]);
                    ++puestas;
                }
            }));
            escritor->start();
            while (puestas == 0) {
            }
            Documento d;
            try {
                d.CargarDatos();
            } catch (const EInOutError&) {
            }
            seguir = false;
            escritor->wait();
            // Whatever the document read, it tells a file it did not read from the one it did.
            if (!d.Vigilancia().CambiadoFuera() && !(EntradasDe(d.Lista()) == EntradasDelFichero()))
                ++mal;
        }
        QCOMPARE(mal, 0);
    }

    // A record written half, and the rest later: a command waits for the file to hold still, and
    // for a line cut in its middle to end, and then takes the whole record in; the watch waits
    // without blocking.
    void registroEscritoAMedias_data() {
        QTest::addColumn<int>("quietoAntes"); // ms the half record stands before the command
        QTest::addColumn<int>("restoA");      // ms after the command starts that the rest comes
        QTest::newRow("el resto enseguida") << 0 << Documento::QuietudMs - 50;
        QTest::newRow("el resto tras una pausa larga") << Documento::QuietudMs + 100 << Documento::QuietudMs;
    }
    void registroEscritoAMedias() {
        QFETCH(int, quietoAntes);
        QFETCH(int, restoA);
        DirectorioTemporal dir;
        EscribirBytes(Datos, Fichero(Tres()));
        Envejecer();
        auto d = Abrir();
        QFile f(Datos);
        QVERIFY(f.open(QIODevice::Append));
        f.write("x000.lan\r\n127.");
        f.flush();
        d->RecargarSiCambiado(); // too fresh, or cut in a line: left for later
        QCOMPARE(d->Lista().PosicionDe("x000.lan"), -1);
        if (quietoAntes > 0)
            QTest::qWait(quietoAntes);
        QCOMPARE(d->Lista().PosicionDe("x000.lan"), -1);
        QTimer::singleShot(restoA, [&f] {
            f.write("0.0.1\r\nLan\r\n");
            f.flush();
        });
        d->Anadir({"delta", "10.0.0.4", "Web"});
        f.close();
        std::vector<Entrada> esperadas = Tres();
        esperadas.push_back({"delta", "10.0.0.4", "Web"});
        esperadas.push_back({"x000.lan", "127.0.0.1", "Lan"});
        std::sort(esperadas.begin(), esperadas.end(),
                  [](const Entrada& a, const Entrada& b) { return a.nombre < b.nombre; });
        QCOMPARE(EntradasDelFichero(), esperadas);
    }

    // A writer that never holds still for long, each record in two halves: a command waits past its
    // longest wait for the line cut in its middle to end, so no record is saved cut.
    void escritorQueNoPara() {
        DirectorioTemporal dir;
        EscribirBytes(Datos, Fichero(Tres()));
        Envejecer();
        auto d = Abrir();
        constexpr int Registros = 12;
        int mitades = 0;
        const auto escribir = [&mitades] {
            QFile f(Datos); // opened anew each time, as a shell's >> does
            if (!f.open(QIODevice::Append))
                return;
            const int n = mitades / 2;
            f.write(mitades % 2 == 0 ? QByteArray("x") + QByteArray::number(100 + n) + ".lan\r\n127."
                                     : QByteArray("0.0.1\r\nLan\r\n"));
            ++mitades;
        };
        QTimer escritor;
        escritor.setTimerType(Qt::PreciseTimer);
        connect(&escritor, &QTimer::timeout, this, [&] {
            escribir();
            escritor.setInterval(mitades % 2 == 1 ? Documento::QuietudMs - 50 : Documento::QuietudMs / 2);
            if (mitades == 2 * Registros)
                escritor.stop();
        });
        escribir();
        escritor.start(Documento::QuietudMs - 50);
        d->Anadir({"delta", "10.0.0.4", "Web"});
        QTRY_VERIFY_WITH_TIMEOUT(!escritor.isActive(), 10000);
        int enteros = 0;
        for (const Entrada& e : EntradasDelFichero()) {
            if (e.nombre.startsWith('x'))
                enteros += e.ip == "127.0.0.1" && e.tipo == "Lan";
            // A record saved cut shifts every line after it: names like "0.0.1" or "Lan" show it.
            QVERIFY2(e.ip != "127." && !e.nombre.startsWith("0.0.1") && e.nombre != "Lan" && e.nombre != "127.0.0.1",
                     e.nombre.constData());
        }
        QCOMPARE(enteros, Registros);
        QVERIFY(d->Lista().PosicionDe("delta") >= 0);
    }

    // A file that cannot be read is never written over; what could not be saved stays in the list,
    // through the reload once it can be read again, until a save writes it.
    void pendientesMientrasNoSePuedeLeer() {
        DirectorioTemporal dir;
        const ComoUsuarioCorriente usuario;
        QVERIFY(usuario.Listo());
        EscribirBytes(Datos, Fichero(Tres()));
        auto d = Abrir();
        QVERIFY(QFile::setPermissions(Datos, QFileDevice::WriteOwner));
        QSignalSpy fallos(d.get(), &Documento::FalloAlGuardar);
        QCOMPARE(MensajeDe([&] { d->Anadir({"delta", "10.0.0.4", "Web"}); }), QStringLiteral("File access denied"));
        QCOMPARE(MensajeDe([&] { d->Quitar("beta"); }), QStringLiteral("File access denied"));
        QCOMPARE(fallos.count(), 2);
        QCOMPARE(Nombres(d->Lista()), (QList<QByteArray>{"alfa", "delta", "gamma"}));
        QCOMPARE(d->Pendientes(), 2);

        // Readable again, and changed by others meanwhile: their change, then ours.
        QVERIFY(QFile::setPermissions(Datos, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(EntradasDelFichero(), Tres());
        std::vector<Entrada> deFuera = Tres();
        deFuera.push_back({"epsilon", "10.0.0.5", "Web"});
        QVERIFY(Reemplazar(Fichero(deFuera)));
        d->RecargarSiCambiado();
        QCOMPARE(Nombres(d->Lista()), (QList<QByteArray>{"alfa", "delta", "epsilon", "gamma"}));
        d->GuardarDatos();
        QCOMPARE(Nombres(d->Lista()), (QList<QByteArray>{"alfa", "delta", "epsilon", "gamma"}));
        QCOMPARE(d->Pendientes(), 0);
        QCOMPARE(EntradasDe(d->Lista()), EntradasDelFichero());
    }

    // A file that may be written but not read: the start fails, and so does every save, which would
    // otherwise replace the 50 entries with the one added.
    void ficheroDeSoloEscritura() {
        DirectorioTemporal dir;
        const ComoUsuarioCorriente usuario;
        QVERIFY(usuario.Listo());
        std::vector<Entrada> cincuenta;
        for (int i = 0; i < 50; ++i)
            cincuenta.push_back({"srv" + QByteArray::number(i), "10.0.0.1", "Web"});
        EscribirBytes(Datos, Fichero(cincuenta));
        QVERIFY(QFile::setPermissions(Datos, QFileDevice::WriteOwner));
        Documento d;
        QCOMPARE(MensajeDe([&] { d.CargarDatos(); }), QStringLiteral("File access denied"));
        QCOMPARE(MensajeDe([&] { d.Anadir({"nuevo", "10.0.0.9", "Web"}); }), QStringLiteral("File access denied"));
        QVERIFY(QFile::setPermissions(Datos, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(LeerBytes(Datos), Fichero(cincuenta));
        // Readable now: the next save takes the file in and keeps the add.
        d.GuardarDatos();
        QCOMPARE(d.Lista().Cuenta(), 51);
        QCOMPARE(EntradasDelFichero().size(), size_t(51));
    }

    // A failed re-check's placeholder waits for the next save; an outside version of that entry,
    // changed or removed after the failure, wins over it.
    void marcadorTrasUnaRecarga_data() {
        QTest::addColumn<int>("cambio"); // 0 none to it, 1 its type changed, 2 removed
        QTest::addColumn<QByteArray>("ipFinal");
        QTest::newRow("intacta") << 0 << QByteArray("<Host not found>");
        QTest::newRow("cambiada fuera") << 1 << QByteArray("10.0.0.2");
        QTest::newRow("quitada fuera") << 2 << QByteArray();
    }
    void marcadorTrasUnaRecarga() {
        QFETCH(int, cambio);
        QFETCH(QByteArray, ipFinal);
        DirectorioTemporal dir;
        EscribirBytes(Datos, Fichero(Tres()));
        auto d = Abrir();
        d->RecomprobacionFallida("beta");
        QCOMPARE(d->Lista().EntradaEn(1).ip, QByteArray("<Host not found>"));
        QCOMPARE(LeerBytes(Datos), Fichero(Tres())); // not saved yet

        std::vector<Entrada> deFuera = Tres();
        deFuera.push_back({"delta", "10.0.0.4", "Web"}); // a change elsewhere in the file
        if (cambio == 1)
            deFuera[1].tipo = "Router";
        if (cambio == 2)
            deFuera.erase(deFuera.begin() + 1);
        QVERIFY(Reemplazar(Fichero(deFuera)));
        d->RecargarSiCambiado();
        QCOMPARE(d->Lista().PosicionDe("delta"), 2 - (cambio == 2));
        d->GuardarDatos();
        const std::vector<Entrada> guardadas = EntradasDelFichero();
        const auto beta =
            std::find_if(guardadas.begin(), guardadas.end(), [](const Entrada& e) { return e.nombre == "beta"; });
        if (ipFinal.isEmpty())
            QVERIFY(beta == guardadas.end());
        else {
            QVERIFY(beta != guardadas.end());
            QCOMPARE(beta->ip, ipFinal);
        }
        QCOMPARE(guardadas.size(), size_t(4 - (cambio == 2)));
    }

    // A re-check's result for an entry removed while it waited stores nothing, whoever removed it.
    void recomprobadaYaQuitada_data() {
        QTest::addColumn<bool>("fuera");
        QTest::addColumn<bool>("encontrada");
        QTest::newRow("aquí, encontrada") << false << true;
        QTest::newRow("aquí, no encontrada") << false << false;
        QTest::newRow("fuera, encontrada") << true << true;
        QTest::newRow("fuera, no encontrada") << true << false;
    }
    void recomprobadaYaQuitada() {
        QFETCH(bool, fuera);
        QFETCH(bool, encontrada);
        DirectorioTemporal dir;
        EscribirBytes(Datos, Fichero(Tres()));
        auto d = Abrir();
        if (fuera) {
            auto otro = Abrir();
            otro->Quitar("beta");
        } else
            d->Quitar("beta");
        if (encontrada)
            d->Recomprobada("beta", "10.9.9.9");
        else
            d->RecomprobacionFallida("beta");
        d->GuardarDatos();
        QCOMPARE(Nombres(d->Lista()), (QList<QByteArray>{"alfa", "gamma"}));
        QCOMPARE(LeerBytes(Datos), Fichero({Tres()[0], Tres()[2]}));
    }

    // A sweep's last save over a file others changed meanwhile: the file's entries as they stand
    // now, each one the sweep looked up with the address it found. Entries added outside keep their
    // addresses, those removed outside stay out, the types are theirs; one not reached keeps theirs.
    void fusionDelBarrido() {
        DirectorioTemporal dir;
        std::vector<Entrada> entradas;
        for (int i = 1; i <= 5; ++i)
            entradas.push_back({"srv" + QByteArray::number(i), "<Host not found>", "Web"});
        EscribirBytes(Datos, Fichero(entradas));
        auto d = Abrir();
        std::unique_ptr<SesionBarrido> barrido = d->EmpezarBarrido();
        QVERIFY(barrido);
        barrido->GuardarDatos();
        barrido->VaciarLista();
        for (int i = 1; i <= 4; ++i) { // srv5 not reached: the sweep was stopped
            const QByteArray nombre = "srv" + QByteArray::number(i);
            barrido->InsertarEntrada(nombre, "10.0.0." + QByteArray::number(i), "Web");
            barrido->EntradaComprobada(nombre, "<Host not found>", "10.0.0." + QByteArray::number(i));
        }
        barrido->InsertarVarias({entradas[4]});

        std::vector<Entrada> deFuera = entradas;
        deFuera[1].tipo = "Router";         // srv2's type
        deFuera.erase(deFuera.begin() + 2); // srv3 removed
        deFuera.push_back({"ajeno", "10.1.1.1", "Web"});
        deFuera[3].ip = "9.9.9.9"; // srv5, which the sweep never reached
        QVERIFY(Reemplazar(Fichero(deFuera)));
        barrido->GuardarDatos();
        barrido.reset();
        const std::vector<Entrada> esperadas{{"ajeno", "10.1.1.1", "Web"},
                                             {"srv1", "10.0.0.1", "Web"},
                                             {"srv2", "10.0.0.2", "Router"},
                                             {"srv4", "10.0.0.4", "Web"},
                                             {"srv5", "9.9.9.9", "Web"}};
        QCOMPARE(EntradasDe(d->Lista()), esperadas);
        QCOMPARE(EntradasDelFichero(), esperadas);
    }

    // One sweep per folder, among programs as among documents of one.
    void unBarridoPorCarpeta() {
        DirectorioTemporal dir;
        auto a = Abrir();
        auto b = Abrir();
        std::unique_ptr<SesionBarrido> deA = a->EmpezarBarrido();
        QVERIFY(deA);
        QVERIFY(!b->EmpezarBarrido());
        QVERIFY(!a->EmpezarBarrido()); // nor a second one of its own
        // The lock lies beside the list, hidden, where every machine sharing the folder sees it.
        QVERIFY(QFileInfo::exists(BloqueoCarpeta::NombreFichero));
        deA.reset(); // a session that goes releases it
        std::unique_ptr<SesionBarrido> deB = b->EmpezarBarrido();
        QVERIFY(deB);
        b.reset(); // and a program that goes
        QVERIFY(a->EmpezarBarrido());
    }

    // Written in place (a folder that may not be written) on a nearly full disk: the new size is
    // reserved first, and a failure to reserve it leaves the file exactly as it was.
    void enSuSitioConElDiscoLleno() {
        DirectorioTemporal dir;
        QVERIFY(QDir().mkdir("pequeno"));
        const QByteArray montaje = QFile::encodeName(dir.Ruta("pequeno"));
        if (mount("tolvena-prueba", montaje.constData(), "tmpfs", 0, "size=256k") != 0)
            QSKIP("no small filesystem can be mounted here");
        struct Desmontar {
            QByteArray ruta;
            ~Desmontar() {
                QDir::setCurrent(QFile::decodeName(ruta) + QStringLiteral("/.."));
                umount2(ruta.constData(), MNT_DETACH);
            }
        } desmontar{montaje};
        QDir::setCurrent("pequeno");
        std::vector<Entrada> entradas;
        for (int i = 0; i < 500; ++i)
            entradas.push_back({"servidor" + QByteArray::number(i) + ".example", "10.0.0.1", "Web"});
        const std::vector<Entrada> alPrincipio = [&] {
            EscribirBytes(Datos, Fichero(entradas));
            return EntradasDelFichero();
        }();
        const QByteArray antes = LeerBytes(Datos);
        // The rest of the disk filled, but for a few pages.
        {
            QFile relleno("relleno");
            QVERIFY(relleno.open(QIODevice::WriteOnly));
            const QByteArray bloque(4096, 'x');
            while (relleno.write(bloque) == bloque.size() && relleno.flush()) {
            }
            relleno.resize(relleno.size() - 3 * 4096);
        }
        QVERIFY(chown(QFile::encodeName(Datos).constData(), 65534, 65534) == 0);
        {
            const ComoUsuarioCorriente usuario;
            QVERIFY(usuario.Listo());
            QVERIFY(chmod(".", 0555) == 0);
            auto d = Abrir();
            std::vector<Entrada> muchas;
            for (int i = 0; i < 1000; ++i)
                muchas.push_back({"nuevo" + QByteArray::number(i) + ".example", "10.0.0.2", "Web"});
            QCOMPARE(MensajeDe([&] { d->AnadirVarias(muchas); }), QStringLiteral("Disk full"));
            QCOMPARE(LeerBytes(Datos), antes);
            // What fits is written in place.
            d.reset();
            d = Abrir();
            d->Quitar("servidor7.example");
            QCOMPARE(EntradasDelFichero().size(), alPrincipio.size() - 1);
            QVERIFY(chmod(".", 0755) == 0);
        }
    }
};

QTEST_GUILESS_MAIN(PruebaDocumento)
#include "tst_documento.moc"
