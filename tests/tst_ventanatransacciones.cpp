// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CambiosDestacados.h"
#include "app/TForm1.h"
#include "hostlist/DatosFichero.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/ListaTipos.h"
#include "platform/TNMEcho.h"
#include "support/ApoyoPruebas.h"
#include "support/VentanaDePrueba.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

const std::vector<Entrada> Cuatro = {
    {"alfa", "10.0.0.4", "Web"},
    {"beta", "10.0.0.3", "Correo"},
    {"delta", "10.0.0.2", "Web"},
    {"gamma", "10.0.0.1", "Base"},
};

using Contenido = std::map<QByteArray, Entrada>;

Contenido DelFichero() {
    ListaTipos tipos;
    ListaEntradas lista(tipos);
    LeerFicheroDatos(lista);
    Contenido r;
    for (int i = 0; i < lista.Cuenta(); ++i)
        r[lista.EntradaEn(i).nombre] = lista.EntradaEn(i);
    return r;
}

// What others do to the file while a lookup waits: in place, as a shell would, or by rename;
// `AMedias` appends a record in two writes 250 ms apart.
enum class Edicion { Anadida, Quitada, Cambiada, Renombrada, AMedias };

void Anexar(const QByteArray& bytes) {
    QFile f(NombreFicheroDatos);
    QVERIFY(f.open(QIODevice::Append));
    f.write(bytes);
}

void Editar(Edicion edicion, Contenido& esperado) {
    Contenido ahora = DelFichero();
    std::vector<Entrada> entradas;
    switch (edicion) {
    case Edicion::Anadida:
        Anexar("ajeno\r\n10.9.0.1\r\nWeb\r\n");
        esperado["ajeno"] = {"ajeno", "10.9.0.1", "Web"};
        return;
    case Edicion::AMedias:
        Anexar("ajeno\r\n10.9.");
        QTimer::singleShot(250, [] { Anexar("0.1\r\nWeb\r\n"); });
        esperado["ajeno"] = {"ajeno", "10.9.0.1", "Web"};
        return;
    case Edicion::Quitada:
        ahora.erase("gamma");
        esperado.erase("gamma");
        break;
    case Edicion::Cambiada:
        ahora["delta"].ip = "10.9.9.9";
        ahora["delta"].tipo = "Router";
        esperado["delta"] = ahora["delta"];
        break;
    case Edicion::Renombrada:
        ahora["ajeno"] = {"ajeno", "10.9.0.1", "Web"};
        esperado["ajeno"] = ahora["ajeno"];
        for (const auto& [nombre, e] : ahora)
            entradas.push_back(e);
        EscribirBytes("nuevo.tmp", Fichero(entradas));
        QVERIFY(std::rename("nuevo.tmp", "IP_Data.dat") == 0);
        return;
    }
    for (const auto& [nombre, e] : ahora)
        entradas.push_back(e);
    EscribirBytes(NombreFicheroDatos, Fichero(entradas));
}

const std::pair<const char*, Edicion> Ediciones[] = {{"añadida", Edicion::Anadida},
                                                     {"quitada", Edicion::Quitada},
                                                     {"cambiada", Edicion::Cambiada},
                                                     {"renombrada", Edicion::Renombrada}};

// When others edit the file around a sweep: just before it starts, so its first save meets an edit
// the watch has not seen yet; while its first lookup waits; while its last one waits, right before
// its last save.
enum class Momento { AntesDelPrimero, EnLaPrimera, EnLaUltima };

} // namespace

Q_DECLARE_METATYPE(Edicion)
Q_DECLARE_METATYPE(Momento)

class PruebaVentanaTransacciones : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QCOMPARE(TNMEcho::EsperasActivas(), 0); }

    // A command that saves while an add's lookup waits takes in what others did to the file during
    // the wait, and the add then keeps both.
    void guardarDuranteUnaEspera_data() {
        QTest::addColumn<QString>("orden");
        QTest::addColumn<Edicion>("edicion");
        for (const char* orden : {"por IP", "por tipo", "quitar", "fallida y guardar"})
            for (const auto& [nombre, edicion] : Ediciones)
                QTest::newRow(QByteArray(orden) + ", " + nombre) << QString::fromUtf8(orden) << edicion;
    }
    void guardarDuranteUnaEspera() {
        QFETCH(QString, orden);
        QFETCH(Edicion, edicion);
        VentanaDePrueba v(Cuatro);
        QVERIFY(v.activa);
        Contenido esperado;
        for (const Entrada& e : Cuatro)
            esperado[e.nombre] = e;

        if (orden == QLatin1String("fallida y guardar")) {
            v.resolvedor->Contestar("beta", "no es una dirección");
            Hijo<VistaLista>(v, "ListView")->SeleccionarEnSuSitio(v.f->Lista().PosicionDe("beta"));
            Hijo<QAction>(v, "ComprobarEste")->trigger();
            QCOMPARE(v.f->Lista().EntradaEn(v.f->Lista().PosicionDe("beta")).ip, SinResolver);
            esperado["beta"].ip = SinResolver;
        }
        v.resolvedor->Contestar("lento", "10.5.5.5", 600);
        esperado["lento"] = {"lento", "10.5.5.5", "Escoja Tipo..."};
        Contenido trasLaOrden;
        QTimer::singleShot(100, v.f.get(), [&] {
            Editar(edicion, esperado);
            if (orden == QLatin1String("por IP"))
                v.PulsarEncabezado(QStringLiteral("Dirección IP"));
            else if (orden == QLatin1String("quitar")) {
                Hijo<VistaLista>(v, "ListView")->SeleccionarEnSuSitio(v.f->Lista().PosicionDe("alfa"));
                Hijo<QAction>(v, "Eliminar")->trigger();
                esperado.erase("alfa");
            } else
                v.PulsarEncabezado(QStringLiteral("Tipo"));
            trasLaOrden = DelFichero();
        });
        v.Anadir(QStringLiteral("lento"));
        Contenido sinLaAnadida = esperado;
        sinLaAnadida.erase("lento");
        QCOMPARE(trasLaOrden, sinLaAnadida);
        QCOMPARE(DelFichero(), esperado);
        QCOMPARE(v.f->Lista().Cuenta(), int(esperado.size()));
        QVERIFY(v.mensajes.mensajes.empty());
    }

    // A sweep's first and last saves take in what others did to the file, in place (a record written
    // in two halves included) or by rename:
    // an entry they added stays (swept when it was there at the start), one they removed stays
    // removed, and a type they gave stays; every entry the sweep looked up gets its new address.
    void barridoConEdicionDeFuera_data() {
        QTest::addColumn<Momento>("momento");
        QTest::addColumn<Edicion>("edicion");
        const std::pair<const char*, Momento> momentos[] = {{"antes del primer guardado", Momento::AntesDelPrimero},
                                                            {"en la primera consulta", Momento::EnLaPrimera},
                                                            {"en la última consulta", Momento::EnLaUltima}};
        for (const auto& [cuando, momento] : momentos) {
            for (const auto& [nombre, edicion] : Ediciones)
                QTest::newRow(QByteArray(cuando) + ", " + nombre) << momento << edicion;
            QTest::newRow(QByteArray(cuando) + ", a medias") << momento << Edicion::AMedias;
        }
    }
    void barridoConEdicionDeFuera() {
        QFETCH(Momento, momento);
        QFETCH(Edicion, edicion);
        VentanaDePrueba v(Cuatro);
        QVERIFY(v.activa);
        v.ResolverTodoConElDePrueba();
        const std::map<QByteArray, QByteArray> nuevas = {{"alfa", "10.2.0.4"},
                                                         {"beta", "10.2.0.3"},
                                                         {"delta", "10.2.0.2"},
                                                         {"gamma", "10.2.0.1"},
                                                         {"ajeno", "10.2.0.9"}};
        // The file is in name order: alfa is looked up first, gamma last.
        const QByteArray lenta = momento == Momento::EnLaUltima ? "gamma" : "alfa";
        for (const auto& [nombre, ip] : nuevas)
            v.resolvedor->Contestar(nombre, ip, nombre == lenta ? 400 : 0);
        Contenido esperado;
        for (const Entrada& e : Cuatro)
            esperado[e.nombre] = e;
        std::vector<QByteArray> barridas;
        if (momento == Momento::AntesDelPrimero) {
            Editar(edicion, esperado);
            for (const auto& [nombre, e] : esperado)
                barridas.push_back(nombre);
        } else {
            for (const Entrada& e : Cuatro)
                barridas.push_back(e.nombre);
            v.resolvedor->alPreguntar = [&](const QByteArray& nombre) {
                // Late in the wait: the second half of a record written in two comes after the answer.
                if (nombre == lenta)
                    QTimer::singleShot(300, v.f.get(), [&] { Editar(edicion, esperado); });
            };
        }
        Hijo<QAction>(v, "ComprobarTodos")->trigger();
        QVERIFY(v.f->BarridoEnCurso());
        QTRY_VERIFY_WITH_TIMEOUT(!v.f->frmComprobarTodos(), 10000);
        for (const QByteArray& nombre : barridas)
            if (esperado.count(nombre))
                esperado[nombre].ip = nuevas.at(nombre);

        QCOMPARE(DelFichero(), esperado);
        QCOMPARE(v.f->Lista().Cuenta(), int(esperado.size()));
        for (const auto& [nombre, e] : esperado)
            QCOMPARE(v.f->Lista().EntradaEn(v.f->Lista().PosicionDe(nombre)), e);
        QCOMPARE(v.f->Doc().Pendientes(), 0);
        QVERIFY(!QFile::exists(QStringLiteral("IP_Temp.tmp")));
        // The sweep's summary, and no error.
        QTRY_VERIFY(!v.mensajes.mensajes.empty());
        for (const Dialogos::Mensaje& m : v.mensajes.mensajes)
            QCOMPARE(m.titulo, QStringLiteral("Comprobación terminada"));
    }

    // While the main window's lookup waits, "Comprobar Todos" does nothing, and says so.
    void comprobarTodosApagadoDuranteUnaEspera() {
        VentanaDePrueba v(Cuatro);
        QVERIFY(v.activa);
        v.resolvedor->Contestar("lento", "10.5.5.5", 300);
        bool activoEnLaEspera = true;
        QTimer::singleShot(100, v.f.get(), [&] { activoEnLaEspera = Hijo<QAction>(v, "ComprobarTodos")->isEnabled(); });
        QVERIFY(Hijo<QAction>(v, "ComprobarTodos")->isEnabled());
        v.Anadir(QStringLiteral("lento"));
        QVERIFY(!activoEnLaEspera);
        QVERIFY(Hijo<QAction>(v, "ComprobarTodos")->isEnabled());
    }

    // A second window on the folder while a sweep runs in the first: told, and nothing starts.
    void unBarridoPorCarpeta() {
        VentanaDePrueba v(Cuatro);
        QVERIFY(v.activa);
        v.ResolverTodoConElDePrueba();
        v.resolvedor->otros = ResolvedorDePrueba::Regla{0x0a000001, 50};
        Hijo<QAction>(v, "ComprobarTodos")->trigger();
        QVERIFY(v.f->BarridoEnCurso());
        TForm1 segunda;
        const QByteArray antes = LeerBytes(NombreFicheroDatos);
        Hijo<QAction>(segunda, "ComprobarTodos")->trigger();
        QVERIFY(!segunda.frmComprobarTodos());
        QCOMPARE(v.mensajes.mensajes.size(), size_t(1));
        QCOMPARE(v.mensajes.mensajes[0].texto, QStringLiteral("Otra ventana está comprobando esta lista."));
        QCOMPARE(v.mensajes.mensajes[0].titulo, QStringLiteral("Tolvena"));
        QCOMPARE(v.mensajes.mensajes[0].icono, Dialogos::Icono::Informacion);
        QCOMPARE(LeerBytes(NombreFicheroDatos), antes);
        QTRY_VERIFY_WITH_TIMEOUT(!v.f->frmComprobarTodos(), 10000);
        // Once it has ended, the other may sweep.
        Hijo<QAction>(segunda, "ComprobarTodos")->trigger();
        QVERIFY(segunda.BarridoEnCurso());
        QTRY_VERIFY_WITH_TIMEOUT(!segunda.frmComprobarTodos(), 10000);
        QVERIFY(!QFile::exists(QStringLiteral("IP_Temp.tmp")));
        for (const Dialogos::Mensaje& m : v.mensajes.mensajes)
            QVERIFY2(!m.texto.startsWith(QStringLiteral("File not found.")), qPrintable(m.texto));
    }

    // An entry removed while its re-check waits stays removed, found or not.
    void recomprobadaQuitadaDuranteLaEspera_data() {
        QTest::addColumn<QByteArray>("respuesta");
        QTest::newRow("encontrada") << QByteArray("10.7.7.7");
        QTest::newRow("no encontrada") << QByteArray("no es una dirección");
    }
    void recomprobadaQuitadaDuranteLaEspera() {
        QFETCH(QByteArray, respuesta);
        VentanaDePrueba v(Cuatro);
        QVERIFY(v.activa);
        v.resolvedor->Contestar("beta", respuesta, 300);
        Hijo<VistaLista>(v, "ListView")->SeleccionarEnSuSitio(v.f->Lista().PosicionDe("beta"));
        QTimer::singleShot(100, v.f.get(), [&] {
            Hijo<VistaLista>(v, "ListView")->SeleccionarEnSuSitio(v.f->Lista().PosicionDe("beta"));
            Hijo<QAction>(v, "Eliminar")->trigger();
        });
        Hijo<QAction>(v, "ComprobarEste")->trigger();
        QCOMPARE(v.f->Lista().PosicionDe("beta"), -1);
        v.f->Doc().GuardarDatos();
        QCOMPARE(DelFichero().count("beta"), size_t(0));
    }

    // A failed re-check's placeholder, in bold, through an outside reload: kept while the entry is
    // untouched outside; once others change it, theirs wins, and plain again when that is its old address.
    void destacadaTrasUnaRecarga() {
        VentanaDePrueba v(Cuatro);
        QVERIFY(v.activa);
        v.resolvedor->Contestar("beta", "no es una dirección");
        Hijo<VistaLista>(v, "ListView")->SeleccionarEnSuSitio(v.f->Lista().PosicionDe("beta"));
        Hijo<QAction>(v, "ComprobarEste")->trigger();
        QCOMPARE(Hijo<CambiosDestacados>(v)->Antes("beta"), std::optional<QByteArray>("10.0.0.3"));

        std::vector<Entrada> deFuera = Cuatro;
        deFuera.push_back({"ajeno", "10.9.0.1", "Web"});
        EscribirBytes("nuevo.tmp", Fichero(deFuera));
        QVERIFY(std::rename("nuevo.tmp", "IP_Data.dat") == 0);
        QTRY_VERIFY(v.f->Lista().PosicionDe("ajeno") >= 0);
        QCOMPARE(v.f->Lista().EntradaEn(v.f->Lista().PosicionDe("beta")).ip, SinResolver);
        QVERIFY(Hijo<CambiosDestacados>(v)->Antes("beta"));

        deFuera[1].tipo = "Router";
        EscribirBytes("nuevo.tmp", Fichero(deFuera));
        QVERIFY(std::rename("nuevo.tmp", "IP_Data.dat") == 0);
        QTRY_COMPARE(v.f->Lista().EntradaEn(v.f->Lista().PosicionDe("beta")).tipo, QByteArray("Router"));
        QCOMPARE(v.f->Lista().EntradaEn(v.f->Lista().PosicionDe("beta")).ip, QByteArray("10.0.0.3"));
        QVERIFY(!Hijo<CambiosDestacados>(v)->Antes("beta"));
        QCOMPARE(v.f->Doc().Pendientes(), 0);
    }

    // Another program holds the list: the add waits with the event loop running and the caption
    // saying so, then asks; Cancelar keeps the entry pending, and closing waits the same way, where
    // Cancelar keeps the window open. Once the list is free, Reintentar writes it and the window closes.
    void esperaAOtroPrograma() {
        VentanaDePrueba v(Cuatro);
        v->Doc().FijarEsperaPregunta(1000);
        const int otro = ::open(".IP_Data.dat.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        QVERIFY(otro >= 0);
        flock l{};
        l.l_type = F_WRLCK;
        l.l_whence = SEEK_SET;
        l.l_len = 1;
        QVERIFY(::fcntl(otro, F_OFD_SETLK, &l) == 0);
        int vueltas = 0;
        QTimer latido;
        QObject::connect(&latido, &QTimer::timeout, [&] { ++vueltas; });
        latido.start(20);
        std::vector<QString> titulosAlPreguntar;
        v.mensajes.aceptar = false;
        v.mensajes.alPreguntar = [&](const Dialogos::Mensaje& m) {
            QCOMPARE(m.titulo, QStringLiteral("Tolvena"));
            QCOMPARE(m.texto, QStringLiteral("Otro programa tiene la lista ocupada."));
            titulosAlPreguntar.push_back(v->windowTitle());
            if (v.mensajes.aceptar)
                ::close(otro); // free now: Reintentar gets it
        };
        const QByteArray nombre = "10.5.5.5";
        v.Anadir(QString::fromLatin1(nombre));
        QCOMPARE(titulosAlPreguntar.size(), size_t{1});
        QCOMPARE(titulosAlPreguntar[0], QStringLiteral("Tolvena v1.1  (Esperando a otro programa ...)"));
        QVERIFY(vueltas > 20); // the event loop ran all along
        QCOMPARE(v->windowTitle(), QStringLiteral("Tolvena v1.1"));
        QVERIFY(v->Lista().PosicionDe(nombre) >= 0);
        QVERIFY(DelFichero().count(nombre) == 0);
        QVERIFY(v->Doc().PorGuardar());

        v->close();
        QCOMPARE(titulosAlPreguntar.size(), size_t{2});
        QVERIFY(v->isVisible());
        QVERIFY(DelFichero().count(nombre) == 0);

        v.mensajes.aceptar = true;
        v->close();
        QCOMPARE(titulosAlPreguntar.size(), size_t{3});
        QVERIFY(!v->isVisible());
        QCOMPARE(DelFichero().count(nombre), size_t{1});
        QCOMPARE(DelFichero().size(), Cuatro.size() + 1);
    }
};

QTEST_MAIN(PruebaVentanaTransacciones)
#include "tst_ventanatransacciones.moc"
