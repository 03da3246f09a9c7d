// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CambiosDestacados.h"
#include "app/ImportarLista.h"
#include "app/TForm1.h"
#include "hostlist/DatosFichero.h"
#include "hostlist/Exportacion.h"
#include "platform/DialogoFichero.h"
#include "platform/TNMEcho.h"
#include "support/ApoyoPruebas.h"
#include "support/VentanaDePrueba.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Drives the list import and export of the main window through its actions, key strokes and drag
// events, then compares the list in memory, the bytes of the data file and the messages shown. A
// test of a whole import opens a VentanaDePrueba, scripts the name answers in its resolver, lets
// ElectorDePrueba answer the file dialogs and triggers the action. The import runs event loops of
// its own, so trigger() comes back only when it has ended. Whatever must happen halfway is
// therefore set up beforehand, with Cuando, a timer or the alPreguntar hook of the messages.
// Relative file names work because the window's test directory is the current one, so the window
// has to exist before files are written.
Q_DECLARE_METATYPE(FormatoExportacion)

namespace {

// Kept in the order the list itself uses, by name, so Entradas(f.Lista()) can be compared with it
// directly. The imports below replace "cambia" and must leave "viejo" alone.
const std::vector<Entrada> Previas = {
    {"cambia", "10.0.0.2", "Web"},
    {"viejo", "10.0.0.1", "Web"},
};

// The file dialogs answered with `ruta` (and the filter), each request kept.
class ElectorDePrueba {
public:
    // Read when a dialog is asked for, not when this object is built, so a test can change it
    // between two triggers.
    QString ruta;
    // Index into the filters of the request; the export test uses 0 for CSV, 1 for hosts and 2 for
    // the program's own format.
    int filtro = 0;
    std::vector<DialogoFichero::Peticion> peticiones;

private:
    // Declared last on purpose: the lambda uses the three fields above through `this`, and members
    // are destroyed in reverse order, so the responder goes before the data it touches. The object
    // must stay where it was built for as long as dialogs may be asked for.
    DialogoFichero::RespondedorTemporal respondedor_{[this](const DialogoFichero::Peticion& p) {
        peticiones.push_back(p);
        return DialogoFichero::Eleccion{ruta, filtro};
    }};
};

// Runs `accion` once `condicion` holds, looking every few milliseconds from the event loop: the
// import waits in loops of its own, from which tests act as a user would. It looks for as long as
// `dueno` lives, if need be.
void Cuando(QObject* dueno, std::function<bool()> condicion, std::function<void()> accion) {
    // Owned by `dueno`: if the condition never holds, the timer goes on looking until its owner is
    // destroyed and is freed with it.
    auto* t = new QTimer(dueno);
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, [t, condicion = std::move(condicion), accion = std::move(accion)] {
        if (!condicion())
            return;
        // Stopped before the action, which may run the event loop itself (QTRY_COMPARE does); a
        // timer still running would then start the action a second time. It is freed with
        // deleteLater because it is still emitting its own timeout here.
        t->stop();
        t->deleteLater();
        accion();
    });
    t->start();
}

// Null both when no progress dialog exists and when one exists but is hidden, so the result serves
// as a condition for Cuando and as the dialog to act on.
QProgressDialog* Progreso(TForm1& f) {
    QProgressDialog* d = f.findChild<QProgressDialog*>();
    return d && d->isVisible() ? d : nullptr;
}

// Counts the times a file of the current folder is replaced (a new file renamed over it), as every
// save that can make a file beside it does, from its creation on.
class Escrituras {
public:
    // The watch is on the current folder, so this has to be built after the window has made the
    // test's directory current. IN_MOVED_TO reports the name a file gets by a rename; writing into
    // the file in place raises no such event. The descriptor is non-blocking so that Cuenta can
    // empty the queue without waiting for more.
    explicit Escrituras(QByteArray nombre) : nombre_(std::move(nombre)), fd_(inotify_init1(IN_NONBLOCK)) {
        inotify_add_watch(fd_, ".", IN_MOVED_TO);
    }
    ~Escrituras() { ::close(fd_); }
    // Reads whatever events have queued up and adds them to the running total, so a later call
    // gives the count since construction, not since the previous call.
    int Cuenta() {
        // The bytes are read through an inotify_event pointer below, hence the alignment. One
        // event needs at most its 16-byte header plus a name of 255 bytes and its terminator, 272
        // in all, so at least one always fits.
        alignas(inotify_event) char buffer[4096];
        ssize_t leidos;
        // One read may bring several events. With the queue empty, read gives -1 (EAGAIN) and the
        // loop ends.
        while ((leidos = ::read(fd_, buffer, sizeof buffer)) > 0)
            for (char* p = buffer; p < buffer + leidos;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                // An event about the folder itself carries no name and has len 0. The name is
                // filled up with NUL bytes, so it is compared as a C string and not by len.
                if (e->len > 0 && nombre_ == e->name)
                    ++cuenta_;
                // Records vary in length: len counts the padding of the name too. A name padded to
                // 16 bytes makes the next record start 16 + 16 = 32 bytes further on.
                p += sizeof(inotify_event) + e->len;
            }
        return cuenta_;
    }

private:
    QByteArray nombre_;
    int fd_;
    int cuenta_ = 0;
};

// Flattens the list to three values per entry, name, address and type, in list order: entry i
// starts at index 3 * i. An expected list in a test is written as consecutive triples.
QList<QByteArray> Contenido(const ListaEntradas& l) {
    QList<QByteArray> r;
    for (int i = 0; i < l.Cuenta(); ++i)
        r << l.EntradaEn(i).nombre << l.EntradaEn(i).ip << l.EntradaEn(i).tipo;
    return r;
}

// The same content as whole entries, for comparing with Previas and for handing to Fichero, which
// gives the bytes the data file should then have.
std::vector<Entrada> Entradas(const ListaEntradas& l) {
    std::vector<Entrada> r;
    for (int i = 0; i < l.Cuenta(); ++i)
        r.push_back(l.EntradaEn(i));
    return r;
}

// A drag of `datos` over the list, then its drop.
void Soltar(TForm1& f, QMimeData* datos) {
    // The events go to the viewport, because that is where an item view receives its drags, not to
    // the view itself.
    QWidget* destino = Hijo<VistaLista>(f, "ListView")->viewport();
    const QPoint punto(20, 20);
    // The enter event cannot be left out: the window reads the dragged data there, and the drop
    // works with what was read. The import may still be running or waiting when the drop event
    // returns, so callers look at the list with QTRY_COMPARE.
    QDragEnterEvent entra(punto, Qt::CopyAction, datos, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(destino, &entra);
    QVERIFY(entra.isAccepted());
    QDropEvent suelta(QPointF(punto), Qt::CopyAction, datos, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(destino, &suelta);
    QVERIFY(suelta.isAccepted());
}

} // namespace

// The class has no fields. A test that needs a window builds its own, with its own directory,
// resolver and messages, so tests and data rows can be run singly or in another order.
class PruebaImportar : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test and every data row, once the locals of the test, window included, are
    // gone. A count other than zero means that an import, a cancel or a close left a lookup
    // waiting.
    void cleanup() { QCOMPARE(TNMEcho::EsperasActivas(), 0); }

    // A plain list: names that resolve at once, fail, wait, an address, one already listed. The
    // dialog counts them; nothing changes until the confirmation; then everything at once.
    void listaDeNombres() {
        VentanaDePrueba v(Previas);
        QVERIFY(v.activa);
        TForm1& f = *v.f;
        // Five servers, since the comment line does not count. "lento" is given no answer below,
        // so its lookup stays open until the test answers it by hand.
        EscribirBytes(QStringLiteral("nombres.txt"), "rapido\nfalla\n# comentario\nlento\ncambia\n10.0.0.77\n");
        v.resolvedor->Contestar("rapido", "10.1.1.1");
        v.resolvedor->Contestar("falla", "no");
        v.resolvedor->Contestar("cambia", "10.9.9.9", 20);
        Hijo<QComboBox>(f, "ComboBoxTipo")->setEditText(QStringLiteral("Importado"));
        ElectorDePrueba elector;
        elector.ruta = v.dir.Ruta(QStringLiteral("nombres.txt"));
        // The bytes before the import, to be compared with those read while the confirmation is
        // up.
        const QByteArray antes = LeerBytes(NombreFicheroDatos);

        QString rotulo, barra, titulo, boton;
        bool modal = false;
        // Four names are asked for, as the numeric one needs no lookup. With only "lento" still
        // waiting, three lookups are answered; together with the numeric entry that makes 4 of 5
        // done.
        Cuando(
            &f, [&] { return Progreso(f) && v.resolvedor->Pendientes() == 1 && v.resolvedor->pedidos.size() == 4; },
            [&] {
                QProgressDialog* d = Progreso(f);
                // The resolver's count can be ahead of the dialog, so the text of the bar is
                // waited for and not read just once.
                QTRY_COMPARE(d->findChild<QProgressBar*>()->text(), QStringLiteral("4 de 5"));
                // The texts are copied out because the dialog is no longer visible when trigger()
                // returns, and the comparisons are made out there.
                rotulo = d->labelText();
                barra = d->findChild<QProgressBar*>()->text();
                titulo = d->windowTitle();
                boton = d->findChild<QPushButton*>()->text();
                modal = d->isModal() || d->windowModality() != Qt::NonModal;
                // 0x0A020202 is 10.2.2.2. This answers the last open lookup, so the progress ends
                // and the import goes on to its confirmation.
                v.resolvedor->Responder("lento", 0x0A020202);
            });
        QList<QByteArray> alPreguntar;
        QByteArray ficheroAlPreguntar;
        // Called while the confirmation is being asked, before its answer takes effect: the only
        // moment at which the test can see that neither the list nor the file has been touched
        // yet.
        v.mensajes.alPreguntar = [&](const Dialogos::Mensaje&) {
            alPreguntar = Contenido(f.Lista());
            ficheroAlPreguntar = LeerBytes(NombreFicheroDatos);
        };
        // Built right before the trigger, so that writes made while setting up are not counted.
        Escrituras escrituras(NombreFicheroDatos.toUtf8());
        Hijo<QAction>(f, "Importar")->trigger();
        QCOMPARE(escrituras.Cuenta(), 1);

        QCOMPARE(elector.peticiones.size(), size_t(1));
        QCOMPARE(elector.peticiones[0].titulo, QStringLiteral("Importar lista"));
        QCOMPARE(elector.peticiones[0].guardar, false);
        QCOMPARE(titulo, QStringLiteral("Importar lista"));
        QCOMPARE(rotulo, QStringLiteral("Comprobando lento"));
        QCOMPARE(barra, QStringLiteral("4 de 5"));
        QCOMPARE(boton, QStringLiteral("Cancelar"));
        QVERIFY(modal);
        // The numeric name needed no lookup.
        QCOMPARE(v.resolvedor->pedidos, (std::vector<QByteArray>{"rapido", "falla", "lento", "cambia"}));
        QVERIFY(!Progreso(f));

        QCOMPARE(alPreguntar, (QList<QByteArray>{"cambia", "10.0.0.2", "Web", "viejo", "10.0.0.1", "Web"}));
        QCOMPARE(ficheroAlPreguntar, antes);
        QCOMPARE(v.mensajes.mensajes.size(), size_t(1));
        const Dialogos::Mensaje& m = v.mensajes.mensajes.front();
        QCOMPARE(m.titulo, QStringLiteral("Importar lista"));
        QCOMPARE(m.icono, Dialogos::Icono::Pregunta);
        QCOMPARE(m.texto, QStringLiteral("Se añadirán 4 servidores nuevos y se sustituirá 1 que ya está en la lista.\n"
                                         "No se ha encontrado la dirección de 1 servidor: se guardará como "
                                         "<Host not found>."));

        // The name already listed keeps its type: a plain list carries none.
        QCOMPARE(Contenido(f.Lista()),
                 (QList<QByteArray>{"10.0.0.77", "10.0.0.77", "Importado", "cambia", "10.9.9.9", "Web", "falla",
                                    "<Host not found>", "Importado", "lento", "10.2.2.2", "Importado", "rapido",
                                    "10.1.1.1", "Importado", "viejo", "10.0.0.1", "Web"}));
        // The file must hold exactly what the writer makes of the list in memory, so the two
        // cannot have drifted apart.
        QCOMPARE(LeerBytes(NombreFicheroDatos), Fichero(Entradas(f.Lista())));
        QVERIFY(Tipos(f.Tipos()).contains("Importado"));
        // In bold as after a re-check: only the entry whose address changed.
        QCOMPARE(Hijo<CambiosDestacados>(f)->Cuenta(), 1);
        QCOMPARE(Hijo<CambiosDestacados>(f)->Antes("cambia"), std::optional<QByteArray>("10.0.0.2"));
        // The selection goes to the first server of the imported file, "rapido", although it is
        // only the fifth entry in the sorted list.
        QCOMPARE(v.Seleccionado(), QStringLiteral("rapido"));
    }

    // At most 16 lookups wait at once; each answer lets the next one start.
    void dieciseisALaVez() {
        VentanaDePrueba v;
        QVERIFY(v.activa);
        QByteArray lista;
        // 40 names are more than twice 16, so places that fall free have to be filled again
        // several times: 16 start at once and the other 24 only as answers arrive.
        for (int i = 0; i < 40; ++i)
            lista += "h" + QByteArray::number(i) + "\n";
        EscribirBytes(QStringLiteral("muchos.txt"), lista);
        ElectorDePrueba elector;
        elector.ruta = v.dir.Ruta(QStringLiteral("muchos.txt"));
        // Asked for before it joins the waiting ones: never a 17th.
        int maximo = 0;
        // Called for a request that Pendientes() does not count yet, hence the + 1: the sixteenth
        // request finds 15 waiting and gives 15 + 1 = 16.
        v.resolvedor->alPreguntar = [&](const QByteArray&) {
            maximo = std::max(maximo, v.resolvedor->Pendientes() + 1);
        };
        size_t respondidas = 0;
        QTimer respuestas;
        respuestas.setInterval(2);
        connect(&respuestas, &QTimer::timeout, [&] {
            // Answers one lookup per tick, in the order they were asked for. While something is
            // pending, fewer names have been answered than asked, so the index stays inside
            // `pedidos`.
            if (v.resolvedor->Pendientes() > 0)
                v.resolvedor->Responder(v.resolvedor->pedidos[respondidas++], 0x0A000001);
        });
        // Started before the trigger, because the answers must arrive inside the import's own
        // event loop; without them the lookups would never finish and trigger() would not return.
        respuestas.start();
        Hijo<QAction>(v, "Importar")->trigger();
        respuestas.stop();
        // An exact comparison checks both sides: the limit is never passed, and it is really
        // reached. A smaller maximum would mean that lookups wait for one another without need.
        QCOMPARE(maximo, 16);
        QCOMPARE(v.resolvedor->pedidos.size(), size_t(40));
        QCOMPARE(v.f->Lista().Cuenta(), 40);
    }

    // "Cancelar" ends the import there: nothing added, the file as it was, no confirmation; answers
    // that come later change nothing.
    void cancelar_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancelar") << false;
        QTest::newRow("Escape") << true;
    }
    void cancelar() {
        QFETCH(bool, escape);
        VentanaDePrueba v(Previas);
        QVERIFY(v.activa);
        TForm1& f = *v.f;
        EscribirBytes(QStringLiteral("nombres.txt"), "uno\ndos\n");
        // "dos" gets no answer, so the import is stopped with one of its two lookups done and the
        // other still open.
        v.resolvedor->Contestar("uno", "10.1.1.1");
        ElectorDePrueba elector;
        elector.ruta = v.dir.Ruta(QStringLiteral("nombres.txt"));
        const QByteArray antes = LeerBytes(NombreFicheroDatos);
        // The modification time is kept as well, since a save that wrote the same bytes again
        // would pass the comparison of contents.
        const QDateTime escrito = QFileInfo(NombreFicheroDatos).lastModified();
        Cuando(
            &f, [&] { return Progreso(f) && v.resolvedor->Pendientes() == 1; },
            [&] {
                QProgressDialog* d = Progreso(f);
                QTRY_COMPARE(d->findChild<QProgressBar*>()->text(), QStringLiteral("1 de 2"));
                if (escape)
                    QTest::keyClick(d, Qt::Key_Escape);
                else
                    QTest::mouseClick(d->findChild<QPushButton*>(), Qt::LeftButton);
            });
        Hijo<QAction>(f, "Importar")->trigger();
        QVERIFY(v.mensajes.mensajes.empty());
        QCOMPARE(Entradas(f.Lista()), Previas);
        // The late answer to the lookup that was cancelled. The short wait after it lets anything
        // it may have queued reach the window before the list and the file are looked at again.
        v.resolvedor->Responder("dos", 0x0A000002);
        QTest::qWait(20);
        QCOMPARE(Entradas(f.Lista()), Previas);
        QCOMPARE(LeerBytes(NombreFicheroDatos), antes);
        QCOMPARE(QFileInfo(NombreFicheroDatos).lastModified(), escrito);
        QCOMPARE(Hijo<CambiosDestacados>(f)->Cuenta(), 0);
    }

    // Entries that came with their address are not looked up and no dialog shows; the confirmation
    // tells the lines left out. "Cancelar" there changes nothing either.
    void hostsSinConsultas_data() {
        QTest::addColumn<bool>("aceptar");
        QTest::newRow("Aceptar") << true;
        QTest::newRow("Cancelar") << false;
    }
    void hostsSinConsultas() {
        QFETCH(bool, aceptar);
        // This name is in the imported file too, so the import has one entry to replace, with a
        // known type and an old address to check.
        VentanaDePrueba v({{"nas.oficina.lan", "192.168.1.3", "NAS"}});
        QVERIFY(v.activa);
        TForm1& f = *v.f;
        Hijo<QComboBox>(f, "ComboBoxTipo")->setEditText(QStringLiteral("Oficina"));
        ElectorDePrueba elector;
        elector.ruta = QStringLiteral(TOLVENA_TEST_DATA "/hosts_debian");
        v.mensajes.aceptar = aceptar;
        bool dialogo = false;
        // Here Cuando works as a watch: the condition is not expected to hold, and the flag tells
        // whether a progress was ever seen.
        Cuando(
            &f, [&] { return Progreso(f) != nullptr; }, [&] { dialogo = true; });
        const QByteArray antes = LeerBytes(NombreFicheroDatos);
        Hijo<QAction>(f, "Importar")->trigger();
        // The watch looks every 5 ms, so 20 ms give it a few more turns after the import has
        // ended.
        QTest::qWait(20);
        QVERIFY(!dialogo);
        QVERIFY(v.resolvedor->pedidos.empty());
        QCOMPARE(v.mensajes.mensajes.size(), size_t(1));
        // The omitted lines add up by reason: 1 that is no server and 7 of the system itself make
        // 8.
        QCOMPARE(v.mensajes.mensajes[0].texto,
                 QStringLiteral("Se añadirán 3 servidores nuevos y se sustituirá 1 que ya está en la lista.\n"
                                "Se omiten 8 líneas: 1 que no es un servidor y 7 del propio sistema (bucle local, "
                                "multidifusión)."));
        if (!aceptar) {
            QCOMPARE(LeerBytes(NombreFicheroDatos), antes);
            QCOMPARE(f.Lista().Cuenta(), 1);
            return;
        }
        QCOMPARE(Nombres(f.Lista()), (QList<QByteArray>{"git.oficina.lan", "impresora.oficina.lan", "nas.oficina.lan",
                                                        "servidor-sin-nombre-de-alias"}));
        // A line without a comment keeps the type the list knew; a new one takes the type box's.
        QCOMPARE(f.Lista().EntradaEn(2).tipo, QByteArray("NAS"));
        QCOMPARE(f.Lista().EntradaEn(0).tipo, QByteArray("Oficina"));
        // This type is neither in the type box nor in the previous list, so it was brought by the
        // line of the file itself.
        QCOMPARE(f.Lista().EntradaEn(1).tipo, QByteArray("planta 2"));
        QCOMPARE(Hijo<CambiosDestacados>(f)->Antes("nas.oficina.lan"), std::optional<QByteArray>("192.168.1.3"));
        QCOMPARE(LeerBytes(NombreFicheroDatos), Fichero(Entradas(f.Lista())));
        // The first entry of the file, wherever the list puts it.
        QCOMPARE(v.Seleccionado(), QStringLiteral("nas.oficina.lan"));
        // The dialog opens where the last import's file was.
        Hijo<QAction>(f, "Importar")->trigger();
        // The second request is the one that counts: it must name the folder alone, without the
        // file. The first import was accepted, so the folder is known by then.
        QCOMPARE(elector.peticiones.back().carpeta, QStringLiteral(TOLVENA_TEST_DATA));
    }

    void confirmacion_data() {
        // new, replaced, not an entry, system, character, control, quotes, not found
        QTest::addColumn<QList<int>>("cuentas");
        QTest::addColumn<QString>("texto");
        // The two numbers inflect their own halves of the sentence independently, so 1 and 1 gives
        // the singular in both. Zero takes the plural, as the next rows show.
        QTest::newRow("uno y uno") << QList<int>{1, 1, 0, 0, 0}
                                   << "Se añadirá 1 servidor nuevo y se sustituirá 1 que ya está en la lista.";
        QTest::newRow("ninguno nuevo")
            << QList<int>{0, 2, 0, 0, 0}
            << "Se añadirán 0 servidores nuevos y se sustituirán 2 que ya están en la lista.";
        // The total is the sum of the reasons, 1 + 2 + 3 = 6, and a reason with no lines is left
        // out. The separators change with the number of reasons: commas, and "y" before the last.
        QTest::newRow("tres motivos")
            << QList<int>{2, 0, 1, 2, 3}
            << "Se añadirán 2 servidores nuevos y se sustituirán 0 que ya están en la lista.\n"
               "Se omiten 6 líneas: 1 que no es un servidor, 2 del propio sistema (bucle local, multidifusión) y 3 "
               "con caracteres que el fichero no puede guardar.";
        QTest::newRow("un carácter") << QList<int>{1, 0, 0, 0, 1}
                                     << "Se añadirá 1 servidor nuevo y se sustituirán 0 que ya están en la lista.\n"
                                        "Se omite 1 línea: 1 con un carácter que el fichero no puede guardar.";
        // Names not found are not among the omitted: 2 of the 3 new servers are stored without an
        // address, while the 3 omitted lines are the 2 with control characters and the 1 with open
        // quotes.
        QTest::newRow("controles, comillas y no encontrados")
            << QList<int>{3, 0, 0, 0, 0, 2, 1, 2}
            << "Se añadirán 3 servidores nuevos y se sustituirán 0 que ya están en la lista.\n"
               "No se ha encontrado la dirección de 2 servidores: se guardarán como <Host not found>.\n"
               "Se omiten 3 líneas: 2 con caracteres de control en el nombre y 1 con unas comillas que no se "
               "cierran.";
    }
    void confirmacion() {
        QFETCH(QList<int>, cuentas);
        QFETCH(QString, texto);
        Omitidas o;
        o.noEntrada = cuentas[2];
        o.sistema = cuentas[3];
        o.caracter = cuentas[4];
        // The rows hold five or eight numbers. value() gives 0 past the end, so a short row means
        // none of the later reasons; the first five are read by index and must be there in every
        // row.
        o.control = cuentas.value(5);
        o.comillas = cuentas.value(6);
        QCOMPARE(ImportarLista::TextoConfirmacion(cuentas[0], cuentas[1], o, cuentas.value(7)), texto);
    }

    // No entry at all: an information box, and nothing else happens. A file that cannot be read:
    // the default error report.
    void sinServidoresOIlegible() {
        VentanaDePrueba v(Previas);
        QVERIFY(v.activa);
        TForm1& f = *v.f;
        // A comment and an empty line: the file can be read and is understood, but it gives no
        // entry. The same holds for the text pasted in textoSinServidores.
        EscribirBytes(QStringLiteral("vacio.txt"), "# nada\n\n");
        ElectorDePrueba elector;
        elector.ruta = v.dir.Ruta(QStringLiteral("vacio.txt"));
        const QByteArray antes = LeerBytes(NombreFicheroDatos);
        Hijo<QAction>(f, "Importar")->trigger();
        QCOMPARE(v.mensajes.mensajes.size(), size_t(1));
        QCOMPARE(v.mensajes.mensajes[0].texto, QStringLiteral("El fichero no contiene ningún servidor."));
        QCOMPARE(v.mensajes.mensajes[0].titulo, QStringLiteral("Importar lista"));
        QCOMPARE(v.mensajes.mensajes[0].icono, Dialogos::Icono::Informacion);

        elector.ruta = v.dir.Ruta(QStringLiteral("no-existe.txt"));
        Hijo<QAction>(f, "Importar")->trigger();
        QCOMPARE(v.mensajes.mensajes.size(), size_t(2));
        QCOMPARE(v.mensajes.mensajes[1].texto,
                 QStringLiteral("File not found.\nFichero: ") + v.dir.Ruta(QStringLiteral("no-existe.txt")));
        // The program's name as the title tells the default error report from the import's own
        // boxes, which are titled "Importar lista".
        QCOMPARE(v.mensajes.mensajes[1].titulo, QStringLiteral("Tolvena"));
        QCOMPARE(v.mensajes.mensajes[1].icono, Dialogos::Icono::Error);
        QCOMPARE(Entradas(f.Lista()), Previas);
        QCOMPARE(LeerBytes(NombreFicheroDatos), antes);
    }

    // What is not a regular file, or is too large, is refused at once with a warning naming it:
    // nothing is read, nothing waits for a writer.
    void noEsUnFichero_data() {
        // The %1 of the texts stands for the full path, filled in when they are compared.
        // /dev/null is the one row given as an absolute path; the others name something the test
        // makes in its own directory.
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("texto");
        QTest::newRow("FIFO") << "tuberia"
                              << "No se importa «%1»: es una tubería (FIFO), no un fichero.";
        QTest::newRow("carpeta") << "carpeta"
                                 << "No se importa «%1»: es una carpeta, no un fichero.";
        QTest::newRow("dispositivo") << "/dev/null"
                                     << "No se importa «%1»: es un dispositivo, no un fichero.";
        QTest::newRow("socket") << "enchufe"
                                << "No se importa «%1»: es un socket, no un fichero.";
        // The size is shown in units of 1024 * 1024 bytes: 300,000,000 / 1,048,576 = 286.1, which
        // is above the 256 allowed.
        QTest::newRow("300 MB") << "grande"
                                << "No se importa «%1»: ocupa 286,1 MB, y solo se importan ficheros de "
                                   "hasta 256 MB.";
    }
    void noEsUnFichero() {
        QFETCH(QString, nombre);
        QFETCH(QString, texto);
        VentanaDePrueba v(Previas);
        QVERIFY(v.activa);
        const QString ruta = nombre.startsWith(QLatin1Char('/')) ? nombre : v.dir.Ruta(nombre);
        // The system calls below take the name as bytes in the file system's encoding.
        const QByteArray r = QFile::encodeName(ruta);
        int enchufe = -1;
        if (nombre == QLatin1String("tuberia"))
            QCOMPARE(::mkfifo(r.constData(), 0600), 0);
        else if (nombre == QLatin1String("carpeta"))
            QVERIFY(QDir().mkdir(ruta));
        else if (nombre == QLatin1String("grande")) {
            EscribirBytes(ruta, "a\n");
            // Growing a file by truncate leaves a hole, so it has the size of 300 MB without that
            // much being written. The limit is judged by this size.
            QCOMPARE(::truncate(r.constData(), 300'000'000), 0);
        } else if (nombre == QLatin1String("enchufe")) {
            // Binding a local socket creates its name in the directory, which is what the import
            // then meets. A descriptor of -1 marks the rows that have no socket to close.
            enchufe = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un direccion{};
            direccion.sun_family = AF_UNIX;
            qstrncpy(direccion.sun_path, r.constData(), sizeof direccion.sun_path);
            QCOMPARE(::bind(enchufe, reinterpret_cast<sockaddr*>(&direccion), sizeof direccion), 0);
        }
        ElectorDePrueba elector;
        elector.ruta = ruta;
        const QByteArray antes = LeerBytes(NombreFicheroDatos);
        // For the FIFO this has to return with no help from the test: opening one for reading
        // normally blocks until a writer comes, and none ever does here.
        Hijo<QAction>(v, "Importar")->trigger();
        if (enchufe >= 0)
            ::close(enchufe);
        QCOMPARE(v.mensajes.mensajes.size(), size_t(1));
        QCOMPARE(v.mensajes.mensajes[0].titulo, QStringLiteral("Importar lista"));
        QCOMPARE(v.mensajes.mensajes[0].icono, Dialogos::Icono::Advertencia);
        QCOMPARE(v.mensajes.mensajes[0].texto, texto.arg(ruta));
        QCOMPARE(Entradas(v.f->Lista()), Previas);
        QCOMPARE(LeerBytes(NombreFicheroDatos), antes);
    }

    // A first line of columns that names none of servers imports nothing and says which names do.
    void cabeceraDesconocida() {
        VentanaDePrueba v(Previas);
        QVERIFY(v.activa);
        // The second line would make a good entry, but with a heading that names no known server
        // column it must not be taken for one. "Equipo" is not among the accepted names.
        EscribirBytes(QStringLiteral("equipos.csv"), A("Equipo;Dirección;Tipo\r\nuno;10.0.0.1;Web\r\n"));
        ElectorDePrueba elector;
        elector.ruta = v.dir.Ruta(QStringLiteral("equipos.csv"));
        Hijo<QAction>(v, "Importar")->trigger();
        QCOMPARE(v.mensajes.mensajes.size(), size_t(1));
        QCOMPARE(v.mensajes.mensajes[0].titulo, QStringLiteral("Importar lista"));
        QCOMPARE(v.mensajes.mensajes[0].texto,
                 QStringLiteral("La primera línea de %1 no nombra ninguna columna de servidores: se acepta Servidor, "
                                "Nombre, Name, Host o Hostname.\nNo se importa nada.")
                     .arg(elector.ruta));
        QCOMPARE(Entradas(v.f->Lista()), Previas);
        QVERIFY(v.resolvedor->pedidos.empty());
    }

    // A text with no server says so of the text, not of a file.
    void textoSinServidores() {
        VentanaDePrueba v(Previas);
        QVERIFY(v.activa);
        QGuiApplication::clipboard()->setText(QStringLiteral("# nada\n\n"));
        Hijo<VistaLista>(v, "ListView")->setFocus();
        QTest::keyClick(Hijo<VistaLista>(v, "ListView"), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(v.mensajes.mensajes.size(), size_t(1));
        QCOMPARE(v.mensajes.mensajes[0].texto, QStringLiteral("El texto no contiene ningún servidor."));
        QCOMPARE(v.mensajes.mensajes[0].icono, Dialogos::Icono::Informacion);
    }

    // A file dropped on the list imports that file; a text dropped, that text.
    void soltar() {
        VentanaDePrueba v;
        QVERIFY(v.activa);
        TForm1& f = *v.f;
        auto* fichero = new QMimeData;
        fichero->setUrls({QUrl::fromLocalFile(QStringLiteral(TOLVENA_TEST_DATA "/csv_hoja_calculo.csv"))});
        // The drag carries a list of files and a text at once. The files must win: were the text
        // used, "no.es.esto" would be looked up, and the check of the requests below would fail.
        fichero->setText(QStringLiteral("no.es.esto"));
        // Events sent by hand do not take over the data they point to, so the test has to free it.
        std::unique_ptr<QMimeData> dueno(fichero);
        v.resolvedor->Contestar("intranet.empresa.es", "10.1.1.80");
        Soltar(f, fichero);
        QTRY_COMPARE(f.Lista().Cuenta(), 4);
        QVERIFY(f.Lista().PosicionDe("correo.empresa.es") >= 0);
        // Only one of the four servers in the file needed a lookup; the other three came with
        // their address.
        QVERIFY(v.resolvedor->pedidos == std::vector<QByteArray>{"intranet.empresa.es"});

        v.resolvedor->Contestar("a.example", "10.0.0.1");
        v.resolvedor->Contestar("b.example", "10.0.0.2");
        QMimeData texto;
        // The second drop adds to the first: 4 entries and 2 new ones make 6.
        texto.setText(QStringLiteral("a.example\nb.example\n"));
        Soltar(f, &texto);
        QTRY_COMPARE(f.Lista().Cuenta(), 6);
        QCOMPARE(f.Lista().EntradaEn(f.Lista().PosicionDe("b.example")).ip, QByteArray("10.0.0.2"));
    }

    // What a drag carries is read as it enters: a program may end once its drop is sent, and its
    // data then no longer answers.
    void soltarDeUnProgramaQueTermina() {
        VentanaDePrueba v;
        QVERIFY(v.activa);
        TForm1& f = *v.f;
        EscribirBytes(QStringLiteral("uno.hosts"), "10.1.0.1 uno.example\n");
        QWidget* destino = Hijo<VistaLista>(f, "ListView")->viewport();
        QMimeData datos;
        datos.setUrls({QUrl::fromLocalFile(v.dir.Ruta(QStringLiteral("uno.hosts")))});
        QDragEnterEvent entra(QPoint(20, 20), Qt::CopyAction, &datos, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(destino, &entra);
        QVERIFY(entra.isAccepted());
        // Emptied between the enter and the drop: the drop event points to the same object, which
        // now has nothing to give. The entry can only come from what was read on entering.
        datos.clear();
        QDropEvent suelta(QPointF(20, 20), Qt::CopyAction, &datos, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(destino, &suelta);
        QVERIFY(suelta.isAccepted());
        // The type box was not touched, so the new entry takes the text the box starts with as its
        // type.
        QTRY_COMPARE(Contenido(f.Lista()), (QList<QByteArray>{"uno.example", "10.1.0.1", "Escoja Tipo..."}));

        // A drag that carries nothing to import is refused.
        QMimeData vacio;
        vacio.setText(QString());
        QDragEnterEvent nada(QPoint(20, 20), Qt::CopyAction, &vacio, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(destino, &nada);
        QVERIFY(!nada.isAccepted());
    }

    // Several files dropped at once are one import: one lookup progress for the two that need it,
    // one confirmation naming the files, one save. A remote URL, a folder and a FIFO are refused in
    // one warning naming them, a file that cannot be read gets the default error report; the rest go on.
    void soltarVarios() {
        VentanaDePrueba v(Previas);
        QVERIFY(v.activa);
        TForm1& f = *v.f;
        // This file brings its addresses, one for a new server and one for "cambia", so only b.txt
        // and c.txt need lookups. In all, 3 new ones and 1 replaced, and the list grows from 2 to
        // 5.
        EscribirBytes(QStringLiteral("a.hosts"), "10.1.0.1 a.example\n10.1.0.2 cambia\n");
        EscribirBytes(QStringLiteral("b.txt"), "b.example\n");
        EscribirBytes(QStringLiteral("c.txt"), "c.example\n");
        QVERIFY(QDir().mkdir(QStringLiteral("carpeta")));
        QVERIFY(::mkfifo("tuberia", 0600) == 0);
        v.resolvedor->Contestar("b.example", "10.2.0.1", 20);
        v.resolvedor->Contestar("c.example", "10.3.0.1", 20);
        const auto local = [&v](const char* nombre) { return QUrl::fromLocalFile(v.dir.Ruta(QLatin1String(nombre))); };
        QMimeData datos;
        // The four that cannot be imported stand between the good ones, so the test also shows
        // that a refusal does not stop the files after it.
        datos.setUrls({local("a.hosts"), QUrl(QStringLiteral("https://example.com/lista.txt")), local("carpeta"),
                       local("tuberia"), local("no-existe.txt"), local("b.txt"), local("c.txt")});
        // Each time a progress comes up.
        int progresos = 0;
        bool visible = false;
        QTimer vigia;
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            const bool ahora = Progreso(f) != nullptr;
            // Adds one only when the progress goes from hidden to visible; a dialog seen in many
            // ticks in a row counts once. Lookups done file by file, each with a progress of its
            // own, could bring the count to 2.
            progresos += ahora && !visible;
            visible = ahora;
        });
        vigia.start(2);
        Escrituras escrituras(NombreFicheroDatos.toUtf8());
        Soltar(f, &datos);
        QTRY_COMPARE(f.Lista().Cuenta(), 5);
        QCOMPARE(escrituras.Cuenta(), 1);
        QCOMPARE(progresos, 1);
        QCOMPARE(v.resolvedor->pedidos, (std::vector<QByteArray>{"b.example", "c.example"}));
        QCOMPARE(f.Lista().EntradaEn(f.Lista().PosicionDe("cambia")).ip, QByteArray("10.1.0.2"));
        QCOMPARE(LeerBytes(NombreFicheroDatos), Fichero(Entradas(f.Lista())));

        // In this order: first the report of the file that could not be read, then the one warning
        // for the refused three, last the confirmation for what remains.
        QCOMPARE(v.mensajes.mensajes.size(), size_t(3));
        QCOMPARE(v.mensajes.mensajes[0].texto,
                 QStringLiteral("File not found.\nFichero: ") + v.dir.Ruta(QStringLiteral("no-existe.txt")));
        const Dialogos::Mensaje& aviso = v.mensajes.mensajes[1];
        QCOMPARE(aviso.titulo, QStringLiteral("Importar lista"));
        QCOMPARE(aviso.icono, Dialogos::Icono::Advertencia);
        QCOMPARE(aviso.texto, QStringLiteral("No se importan:\n"
                                             "«https://example.com/lista.txt»: no es un fichero de este equipo.\n"
                                             "«") +
                                  v.dir.Ruta(QStringLiteral("carpeta")) +
                                  QStringLiteral("»: es una carpeta, no un fichero.\n«") +
                                  v.dir.Ruta(QStringLiteral("tuberia")) +
                                  QStringLiteral("»: es una tubería (FIFO), no un fichero."));
        QCOMPARE(v.mensajes.mensajes[2].icono, Dialogos::Icono::Pregunta);
        QCOMPARE(v.mensajes.mensajes[2].texto,
                 QStringLiteral("De «a.hosts», «b.txt», «c.txt»:\n"
                                "Se añadirán 3 servidores nuevos y se sustituirá 1 que ya está en la lista."));

        // Only a remote address: the warning, and nothing else.
        QMimeData remota;
        remota.setUrls({QUrl(QStringLiteral("ftp://example.com/x"))});
        // The address comes as text too. It must not fall back to being imported as a text once
        // the URL has been refused.
        remota.setText(QStringLiteral("ftp://example.com/x"));
        Soltar(f, &remota);
        QTRY_COMPARE(v.mensajes.mensajes.size(), size_t(4));
        // Gives a confirmation or a second message the time to turn up; the count must still be 4
        // after it.
        QTest::qWait(20);
        QCOMPARE(v.mensajes.mensajes.size(), size_t(4));
        QCOMPARE(v.mensajes.mensajes[3].texto,
                 QStringLiteral("No se importa «ftp://example.com/x»: no es un fichero de este equipo."));
        QCOMPARE(f.Lista().Cuenta(), 5);
    }

    // A close of the window (its close, or Ctrl+Q in the progress) while the lookups' progress or
    // the confirmation is up ends the import as "Cancelar" would, and then the window closes.
    void cerrarDuranteLaImportacion_data() {
        QTest::addColumn<QString>("cuando");
        QTest::newRow("progreso, cierre") << "progreso";
        QTest::newRow("progreso, Ctrl+Q") << "Ctrl+Q";
        QTest::newRow("confirmación") << "confirmación";
    }
    void cerrarDuranteLaImportacion() {
        QFETCH(QString, cuando);
        VentanaDePrueba v(Previas);
        QVERIFY(v.activa);
        TForm1& f = *v.f;
        EscribirBytes(QStringLiteral("nombres.txt"), "uno\ndos\n");
        v.resolvedor->Contestar("uno", "10.1.1.1");
        // With both names answered no lookup is left open and the import gets as far as the
        // confirmation. In the other rows "dos" stays open and holds the progress on screen.
        if (cuando == QLatin1String("confirmación"))
            v.resolvedor->Contestar("dos", "10.1.1.2");
        ElectorDePrueba elector;
        elector.ruta = v.dir.Ruta(QStringLiteral("nombres.txt"));
        const QByteArray antes = LeerBytes(NombreFicheroDatos);
        bool abiertaAlCerrar = false;
        // True only if the close was refused for the moment and the window is still there: the
        // import first has to unwind from its own event loops.
        const auto cerrar = [&] { abiertaAlCerrar = !f.close() && f.isVisible(); };
        if (cuando == QLatin1String("confirmación")) {
            v.mensajes.alPreguntar = [&](const Dialogos::Mensaje&) { cerrar(); };
        } else {
            Cuando(
                &f, [&] { return Progreso(f) && v.resolvedor->Pendientes() == 1; },
                [&] {
                    if (cuando == QLatin1String("Ctrl+Q")) {
                        // A key stroke gives no result to look at, unlike close(), so only the
                        // window still being visible is checked.
                        QTest::keyClick(Progreso(f), Qt::Key_Q, Qt::ControlModifier);
                        abiertaAlCerrar = f.isVisible();
                    } else {
                        cerrar();
                    }
                });
        }
        Hijo<QAction>(f, "Importar")->trigger();
        // The close that was put off is carried out once the import has ended, possibly after
        // trigger() has returned, so it is waited for.
        QTRY_VERIFY(!f.isVisible());
        QVERIFY(abiertaAlCerrar);
        QCOMPARE(Entradas(f.Lista()), Previas);
        QCOMPARE(LeerBytes(NombreFicheroDatos), antes);
        QVERIFY(!Progreso(f));
        v.resolvedor->Responder("dos", 0x0A000002);
        QTest::qWait(20);
        QCOMPARE(LeerBytes(NombreFicheroDatos), antes);
    }

    // Once the confirmation is accepted a close waits for the save (here one that waits for an
    // outside writer's file to be still), then the window closes with everything in the file.
    void cerrarTrasAceptar() {
        VentanaDePrueba v({{"previo", "10.0.0.1", "Web"}});
        QVERIFY(v.activa);
        TForm1& f = *v.f;
        EscribirBytes(QStringLiteral("lista.hosts"), "10.1.0.1 nuevo.example\n");
        ElectorDePrueba elector;
        elector.ruta = v.dir.Ruta(QStringLiteral("lista.hosts"));
        bool abiertaAlCerrar = false;
        v.mensajes.alPreguntar = [&](const Dialogos::Mensaje&) {
            // Another program writes the list just now: the save waits for it to be still, the
            // event loop running.
            EscribirBytes(NombreFicheroDatos, Fichero({{"fuera", "10.9.0.1", "Web"}, {"previo", "10.0.0.1", "Web"}}));
            // Put off to the next turn of the event loop, which comes while the save waits. A
            // close made directly here would still find the confirmation up and would cancel the
            // import, as in the test before.
            QTimer::singleShot(0, &f, [&] { abiertaAlCerrar = !f.close() && f.isVisible(); });
        };
        Hijo<QAction>(f, "Importar")->trigger();
        QTRY_VERIFY(!f.isVisible());
        QVERIFY(abiertaAlCerrar);
        // Three sources meet in the file: "fuera" from the other program, "nuevo.example" from the
        // import and "previo" from before. The save has to merge with what it finds on disk and
        // not write its own list over it.
        QCOMPARE(LeerBytes(NombreFicheroDatos), Fichero({{"fuera", "10.9.0.1", "Web"},
                                                         {"nuevo.example", "10.1.0.1", "Escoja Tipo..."},
                                                         {"previo", "10.0.0.1", "Web"}}));
    }

    // Ctrl+V and Shift+Insert on the list import the clipboard's text, which stays as it was.
    void pegar_data() {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<int>("modificador");
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier);
        QTest::newRow("Mayús+Insert") << int(Qt::Key_Insert) << int(Qt::ShiftModifier);
    }
    void pegar() {
        QFETCH(int, tecla);
        QFETCH(int, modificador);
        VentanaDePrueba v;
        QVERIFY(v.activa);
        TForm1& f = *v.f;
        // The name is asked for as single bytes, with 0xF1 for the ñ, and it is stored in the list
        // in the same form.
        v.resolvedor->Contestar(QByteArray("se\xf1or.example"), "10.0.0.5");
        Hijo<QComboBox>(f, "ComboBoxTipo")->setEditText(QStringLiteral("Pegado"));
        QGuiApplication::clipboard()->setText(QStringLiteral("  señor.example  "));
        Hijo<VistaLista>(f, "ListView")->setFocus();
        QTest::keyClick(Hijo<VistaLista>(f, "ListView"), static_cast<Qt::Key>(tecla),
                        static_cast<Qt::KeyboardModifiers>(modificador));
        // The blanks around the name are gone from the entry, while the clipboard keeps them. No
        // waiting is needed: keyClick returns when the import is over.
        QCOMPARE(Contenido(f.Lista()), (QList<QByteArray>{"se\xf1or.example", "10.0.0.5", "Pegado"}));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("  señor.example  "));
        QCOMPARE(LeerBytes(NombreFicheroDatos), Fichero(Entradas(f.Lista())));
    }

    // A name brought in is answered as the window's own lookup answers it: at once, or by the name
    // service, or as a failure, with the same address.
    void comoLaConsultaDeLaVentana_data() {
        // `pregunta` tells whether the name service is asked. The rows with false are settled
        // without it, either as an address that can be read directly or as a failure, like the
        // name one character over the limit.
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<bool>("pregunta");
        QTest::newRow("127.1") << QByteArray("127.1") << false;
        QTest::newRow("IPv6 entre corchetes") << QByteArray("[2001:DB8::1]") << false;
        QTest::newRow("todos unos") << QByteArray("255.255.255.255") << true;
        QTest::newRow("nombre") << QByteArray("nuevo.example") << true;
        QTest::newRow("127 caracteres") << QByteArray(TNMEcho::LongitudMaximaHost, 'a') << true;
        QTest::newRow("128 caracteres") << QByteArray(TNMEcho::LongitudMaximaHost + 1, 'a') << false;
    }
    void comoLaConsultaDeLaVentana() {
        QFETCH(QByteArray, host);
        QFETCH(bool, pregunta);
        VentanaDePrueba v;
        QVERIFY(v.activa);
        TForm1& f = *v.f;
        // The rule for names without an answer of their own: 0x0A000009 is 10.0.0.9.
        v.resolvedor->otros = ResolvedorDePrueba::Regla{0x0A000009};
        // Starts as the value the list uses for a server not found and keeps it if the lookup
        // throws, so a failure can be compared with the import's result just like an address.
        QByteArray sola = SinResolver;
        {
            TNMEcho echo;
            echo.SetResolvedor(v.resolvedor);
            echo.Host = host;
            try {
                echo.ResolveRemoteHost();
                sola = echo.RemoteIP();
            } catch (const ESockError&) {
            }
        }
        // The flag becomes a count: one request when the service is asked, none when not.
        QCOMPARE(v.resolvedor->pedidos.size(), size_t(pregunta));
        // Emptied so that the next count holds only the requests of the import.
        v.resolvedor->pedidos.clear();

        QGuiApplication::clipboard()->setText(QString::fromLatin1(host));
        Hijo<VistaLista>(f, "ListView")->setFocus();
        QTest::keyClick(Hijo<VistaLista>(f, "ListView"), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(v.resolvedor->pedidos.size(), size_t(pregunta));
        QCOMPARE(f.Lista().Cuenta(), 1);
        // The point of the test: the import stores the same address, or the same failure, as the
        // lookup made alone above.
        QCOMPARE(f.Lista().EntradaEn(0).ip, sola);
    }

    // The import saves: off while a sweep runs or the window's own lookup waits, by menu, paste or
    // drop alike. The export only reads, and stays on.
    void mientrasOtroEspera() {
        VentanaDePrueba v({{"alfa", "10.0.0.1", "Web"}});
        QVERIFY(v.activa);
        TForm1& f = *v.f;
        ElectorDePrueba elector;
        elector.ruta = QStringLiteral(TOLVENA_TEST_DATA "/hosts_debian");
        QGuiApplication::clipboard()->setText(QStringLiteral("pegado.example"));
        // Gives the state of import and export, in that order, after sending the signal of the
        // opening menu, on which the window may bring its actions up to date.
        const auto estados = [&f] {
            // As the menu opens.
            emit Hijo<QMenu>(f, "PopupMenuListView")->aboutToShow();
            return std::make_pair(Hijo<QAction>(f, "Importar")->isEnabled(), Hijo<QAction>(f, "Exportar")->isEnabled());
        };
        QCOMPARE(estados(), std::make_pair(true, true));
        bool visto = false;
        Cuando(
            &f, [&] { return Hijo<TNMEcho>(f, "Echo")->Consultando(); },
            [&] {
                visto = true;
                // Looked at before the menu signal is sent, since the action has to be off by
                // itself and not only once the menu opens.
                QVERIFY(!Hijo<QAction>(f, "Importar")->isEnabled());
                QCOMPARE(estados(), std::make_pair(false, true));
                Hijo<QAction>(f, "Importar")->trigger();
                Hijo<VistaLista>(f, "ListView")->setFocus();
                QTest::keyClick(Hijo<VistaLista>(f, "ListView"), Qt::Key_V, Qt::ControlModifier);
                // No file dialog was asked for, so the trigger did nothing. The resolver still
                // knows only "nuevo", so the pasted name was not looked up either.
                QVERIFY(elector.peticiones.empty());
                QCOMPARE(v.resolvedor->pedidos, std::vector<QByteArray>{"nuevo"});
                // Ends the window's own lookup; Anadir waits for it below and returns only then.
                v.resolvedor->Responder("nuevo", 0x0A000009);
            });
        v.Anadir(QStringLiteral("nuevo"));
        // The checks above run inside a callback. Without this one the test would pass even if the
        // callback had never been called.
        QVERIFY(visto);
        QCOMPARE(estados(), std::make_pair(true, true));

        v.ResolverTodoConElDePrueba();
        v.resolvedor->otros = ResolvedorDePrueba::Regla{0x0A000001, 50};
        Hijo<QAction>(f, "ComprobarTodos")->trigger();
        // Unlike the import, the sweep goes on after trigger() has returned, so the rest can be
        // checked in line, with no callback.
        QVERIFY(f.BarridoEnCurso());
        QCOMPARE(estados(), std::make_pair(false, true));
        QVERIFY(!Hijo<QAction>(f, "Importar")->isEnabled());
        Hijo<QAction>(f, "Importar")->trigger();
        QVERIFY(elector.peticiones.empty());
        QTRY_VERIFY(!f.BarridoEnCurso());
        QVERIFY(Hijo<QAction>(f, "Importar")->isEnabled());
    }

    // Each format as the writers lay it out; the list and its file stay as they were. The data file
    // itself is refused as a target; a write that fails gets the default error report.
    void exportar_data() {
        // Ties the position of each filter in the dialog to the format that must be written. A
        // change in the order of the filters has to be made here as well.
        QTest::addColumn<int>("filtro");
        QTest::addColumn<FormatoExportacion>("formato");
        QTest::newRow("CSV") << 0 << FormatoExportacion::Csv;
        QTest::newRow("hosts") << 1 << FormatoExportacion::Hosts;
        QTest::newRow("Tolvena") << 2 << FormatoExportacion::Tolvena;
    }
    void exportar() {
        QFETCH(int, filtro);
        QFETCH(FormatoExportacion, formato);
        // Entries that strain the writers in different ways: accented letters, a server with
        // neither address nor type, and an IPv6 address.
        VentanaDePrueba v(
            {{A("Café"), "10.0.0.3", A("Cafetería")}, {"beta", SinResolver, ""}, {"seis", "2001:db8::1", "Web"}});
        QVERIFY(v.activa);
        TForm1& f = *v.f;
        const QByteArray antes = LeerBytes(NombreFicheroDatos);
        const QDateTime escrito = QFileInfo(NombreFicheroDatos).lastModified();
        const QList<QByteArray> lista = Contenido(f.Lista());
        ElectorDePrueba elector;
        elector.ruta = v.dir.Ruta(QStringLiteral("fuera"));
        elector.filtro = filtro;
        Hijo<QAction>(f, "Exportar")->trigger();
        QCOMPARE(elector.peticiones.size(), size_t(1));
        const DialogoFichero::Peticion& p = elector.peticiones[0];
        QCOMPARE(p.titulo, QStringLiteral("Exportar lista"));
        QVERIFY(p.guardar);
        QCOMPARE(p.filtros, (QStringList{"Valores separados por comas (*.csv)", "Fichero hosts (*.hosts)",
                                         "Lista de Tolvena (*.dat)"}));
        // The expected bytes come from the writer itself, so this checks that the chosen filter
        // picks the right one and that its output reaches the file unchanged. The file is read
        // under the very name the dialog gave, which has no extension.
        QCOMPARE(LeerBytes(elector.ruta), Exportar(f.Lista(), formato));
        QVERIFY(v.mensajes.mensajes.empty());

        // The dialog is told not to ask about replacing a file, because the program asks later on
        // its own, after it has ruled out the data file.
        QVERIFY(!p.confirmarSustitucion);

        // The data file is refused before any question to replace it.
        elector.ruta = QStringLiteral("./") + NombreFicheroDatos;
        // The path has "./" in front, so it differs as text from the name of the data file and
        // still has to be recognised as that file.
        Hijo<QAction>(f, "Exportar")->trigger();
        QCOMPARE(v.mensajes.mensajes.size(), size_t(1));
        QCOMPARE(v.mensajes.mensajes[0].icono, Dialogos::Icono::Advertencia);
        QCOMPARE(v.mensajes.mensajes[0].titulo, QStringLiteral("Exportar lista"));

        elector.ruta = v.dir.Ruta(QStringLiteral("no-existe/fuera"));
        // The folder does not exist, so the write fails whatever the format.
        Hijo<QAction>(f, "Exportar")->trigger();
        QCOMPARE(v.mensajes.mensajes.size(), size_t(2));
        QCOMPARE(v.mensajes.mensajes[1].titulo, QStringLiteral("Tolvena"));
        QCOMPARE(v.mensajes.mensajes[1].icono, Dialogos::Icono::Error);

        // Another file that exists is replaced once the question is answered "Aceptar".
        elector.ruta = v.dir.Ruta(QStringLiteral("fuera"));
        EscribirBytes(elector.ruta, "antes");
        v.mensajes.aceptar = false;
        Hijo<QAction>(f, "Exportar")->trigger();
        QCOMPARE(v.mensajes.mensajes.size(), size_t(3));
        QCOMPARE(v.mensajes.mensajes[2].texto, QStringLiteral("fuera ya existe.\n¿Desea sustituirlo?"));
        QCOMPARE(v.mensajes.mensajes[2].icono, Dialogos::Icono::Pregunta);
        // With the question declined the old content must be intact, which also shows that nothing
        // is written before the answer.
        QCOMPARE(LeerBytes(elector.ruta), QByteArray("antes"));
        v.mensajes.aceptar = true;
        Hijo<QAction>(f, "Exportar")->trigger();
        QCOMPARE(LeerBytes(elector.ruta), Exportar(f.Lista(), formato));

        // After five exports, refused, failed, declined and accepted ones among them, the list,
        // the bytes of its file and even its modification time are the same as at the start.
        QCOMPARE(Contenido(f.Lista()), lista);
        QCOMPARE(LeerBytes(NombreFicheroDatos), antes);
        QCOMPARE(QFileInfo(NombreFicheroDatos).lastModified(), escrito);
    }
};

// The tests need widgets, so the main function made here sets up a QApplication. The class with
// Q_OBJECT is defined in this source and not in a header, hence the include of the generated code
// after it.
QTEST_MAIN(PruebaImportar)
#include "tst_importar.moc"
