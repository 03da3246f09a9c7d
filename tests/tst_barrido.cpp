// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TForm1.h"
#include "checkall/LectorFicheroTemp.h"
#include "checkall/MotorBarrido.h"
#include "checkall/TfrmComprobarTodos.h"
#include "hostlist/DatosFichero.h"
#include "hostlist/Entrada.h"
#include "platform/TGauge.h"
#include "platform/TNMEcho.h"
#include "support/AnfitrionDePrueba.h"
#include "support/ApoyoPruebas.h"
#include "support/EntornoDePrueba.h"
#include "support/LectorQueFalla.h"
#include "support/RegistroMensajes.h"
#include "support/ResolvedorDePrueba.h"
#include "support/VentanaDePrueba.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

// The main window's side of a sweep: the host, and how the sweep said it ended.
class AnfitrionConAvisos : public AnfitrionDePrueba {
public:
    // Connected by Empezar.
    void BarridoTerminado(const ResultadoBarrido& r) {
        // Counts how often the end is announced; the tests compare it with 1, so a sweep that
        // ended twice or not at all would show.
        ++terminados;
        // Kept as a copy, because the tests read it after the sweep window that produced it has
        // gone.
        resultado = r;
    }

    int terminados = 0;
    ResultadoBarrido resultado;
};

// What the list and the data file hold in place of an address when a name did not resolve, spelled
// exactly as it is stored. An entry can start a sweep with it and lose it, or end with it.
const QByteArray NoEncontrado = QByteArrayLiteral("<Host not found>");

} // namespace

// Qt Test runs init and cleanup around every test function, and around every row of those with
// data, so no window, file or recorded message passes from one case to the next.
class PruebaBarrido : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void ventanaDispuesta();
    void arrastre_data();
    void arrastre();
    void barridoCompleto();
    void fallosRegistradosYFicheroConservado();
    void nombreLargo();
    void listaVacia();
    void nombreNumerico();
    void erroresDeFichero_data();
    void erroresDeFichero();
    void dosErroresEnSuOrden();
    void resolvedorDelSistema();
    void detener_data();
    void detener();
    void desdeLaVentanaPrincipal();
    void cierreDuranteElBarrido();
    void cierreDuranteUnaConsultaLenta();
    void anadirRechazadoDuranteElBarrido();
    void noEmpiezaMientrasEsperaLaVentana();
    void cambioDuranteUnBarrido();
    void barridoParadoConCambioDeFuera();

private:
    // The pointer watches the window without owning it. It turns null when the window is deleted,
    // which is how the tests learn that a sweep is over.
    QPointer<TfrmComprobarTodos> Empezar(AnfitrionConAvisos& anfitrion);
    bool Terminado(const QPointer<TfrmComprobarTodos>& ventana, int ms = 10000);
    // Opens the main window over DatosIniciales; checking every entry again gives DatosComprobados,
    // unless `cambian` is false. Its own lookups go to e_->resolvedor, as the sweep's do.
    TForm1& Principal(bool cambian = true);
    // The main window over a data file of these bytes.
    TForm1& Principal(const QByteArray& datos);

    // Declared first, so that it would also be destroyed last: the windows below use its resolver
    // and its directory.
    std::unique_ptr<EntornoDePrueba> e_; // every lookup goes to e_->resolvedor
    std::unique_ptr<QWidget> dueno_;
    std::unique_ptr<VentanaDePrueba> v_;
};

void PruebaBarrido::init() {
    e_ = std::make_unique<EntornoDePrueba>();
    QVERIFY(e_->dir.Valido());
    e_->resolvedor->otros = ResolvedorDePrueba::Regla{}; // a name the test gives no address does not resolve
    // A plain window stands in for the main one as the sweep window's parent. It is shown because
    // ventanaDispuesta needs its native handle, which a widget never shown does not have.
    dueno_ = std::make_unique<QWidget>();
    dueno_->setGeometry(100, 100, 600, 400);
    dueno_->show();
}

// Windows go before the environment they work in: first the main window, then the parent with
// whatever sweep window it still owns, and the resolver and directory last.
void PruebaBarrido::cleanup() {
    v_.reset();
    dueno_.reset();
    e_.reset();
}

// What ComprobarTodosClick does on the main window's side.
QPointer<TfrmComprobarTodos> PruebaBarrido::Empezar(AnfitrionConAvisos& anfitrion) {
    // The data file must hold the whole list before the sweep empties it. This is also save number
    // one of each run: tests that count two saves, or make the second fail, rely on it.
    anfitrion.GuardarDatos();
    // Nobody here deletes the window. It goes by itself once the sweep has ended, or with its
    // parent in cleanup.
    QPointer<TfrmComprobarTodos> ventana = new TfrmComprobarTodos(dueno_.get(), anfitrion);
    // Connected before the sweep starts, because an empty list ends inside IniciarComprobacion and
    // its signal would otherwise be missed. The host is captured by reference, so it has to
    // outlive the sweep; the tests declare it first and wait for the window to go.
    QObject::connect(&ventana->Motor(), &MotorBarrido::Terminado,
                     [&anfitrion](const ResultadoBarrido& r) { anfitrion.BarridoTerminado(r); });
    ventana->show();
    ventana->IniciarComprobacion();
    return ventana;
}

// Waiting runs the event loop, and the sweep needs that to advance, as its steps come from timer
// ticks. The result is false if the window is still there after `ms` milliseconds, so callers wrap
// it in QVERIFY.
bool PruebaBarrido::Terminado(const QPointer<TfrmComprobarTodos>& ventana, int ms) {
    return QTest::qWaitFor([&] { return ventana.isNull(); }, ms);
}

// Checks the window as constructed, with no sweep started: its flags, its fixed layout and the
// initial state of its controls.
void PruebaBarrido::ventanaDispuesta() {
    AnfitrionConAvisos a;
    TfrmComprobarTodos v(dueno_.get(), a);
    QVERIFY(v.isWindow());
    QVERIFY(v.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(v.windowType(), Qt::Tool);
    QCOMPARE(v.parentWidget(), dueno_.get());
    v.show();
    // The native handles exist only once the windows have been shown, so this check has to come
    // between show and hide. The transient parent is what keeps the sweep window above its owner.
    QVERIFY(v.windowHandle() && dueno_->windowHandle());
    QCOMPARE(v.windowHandle()->transientParent(), dueno_->windowHandle());
    v.hide();
    QCOMPARE(v.size(), QSize(307, 75));
    QCOMPARE(v.minimumSize(), v.maximumSize());
    // Geometries are relative to each widget's own parent. The panel leaves 3 pixels on every side
    // of the frame: 307 - 6 = 301 wide and 75 - 6 = 69 high.
    QCOMPARE(v.Bevel1->geometry(), QRect(0, 0, 307, 75));
    QCOMPARE(v.Panel1->geometry(), QRect(3, 3, 301, 69));
    QCOMPARE(v.Bevel2->parentWidget(), v.Panel1);
    // Relative to the panel, which itself starts at (3, 3), so in window coordinates this bevel
    // begins at (9, 39). Bevel3 lies 2 pixels inside it and the gauge 1 pixel inside Bevel3.
    QCOMPARE(v.Bevel2->geometry(), QRect(6, 36, 289, 25));
    QCOMPARE(v.Bevel3->geometry(), QRect(8, 38, 285, 21));
    QCOMPARE(v.ProgressBar->parentWidget(), v.Panel1);
    QCOMPARE(v.ProgressBar->geometry(), QRect(9, 39, 283, 19));
    // The text field belongs to the window and not to the panel, so its (9, 9) is already in
    // window coordinates.
    QCOMPARE(v.EditComprobando->parentWidget(), &v);
    QCOMPARE(v.EditComprobando->geometry(), QRect(9, 9, 289, 21));
    QCOMPARE(v.Bevel1->frameShadow(), QFrame::Raised);
    QCOMPARE(v.Panel1->frameShadow(), QFrame::Sunken);
    QCOMPARE(v.Bevel2->frameShadow(), QFrame::Raised);
    QCOMPARE(v.Bevel3->frameShadow(), QFrame::Sunken);

    QCOMPARE(v.EditComprobando->text(), QStringLiteral("Comprobando:"));
    QVERIFY(v.EditComprobando->isReadOnly());
    QVERIFY(!(v.EditComprobando->focusPolicy() & Qt::TabFocus));
    QCOMPARE(v.ProgressBar->ForeColor(), QColor(Qt::blue));
    QCOMPARE(v.ProgressBar->Progress(), 0);
    // The maximum before any sweep; starting one replaces it with the number of entries.
    QCOMPARE(v.ProgressBar->MaxValue(), 100);
    QVERIFY(!v.Timer->isActive());
    QCOMPARE(v.Echo2->TimeOut, 0);
    // The text field lies over the panel, the gauge over its bevels.
    QCOMPARE(v.childAt(150, 20), v.EditComprobando);
    QCOMPARE(v.childAt(150, 50), v.ProgressBar);
}

// One row for each kind of surface in the window, and for the buttons that may drag it. The points
// follow from the layout checked in ventanaDispuesta, so a change there has to be carried over
// here.
void PruebaBarrido::arrastre_data() {
    QTest::addColumn<QPoint>("punto"); // in the window
    QTest::addColumn<QString>("destino");
    QTest::addColumn<Qt::MouseButton>("boton");
    QTest::addColumn<bool>("izquierdoYaPulsado");
    QTest::addColumn<bool>("mueve");
    const auto izq = Qt::LeftButton;
    const auto der = Qt::RightButton;
    QTest::newRow("texto") << QPoint(150, 20) << QString("EditComprobando") << izq << false << true;
    // The text field ends at y = 29 and Bevel2 begins at y = 39, so y = 35 falls on bare panel.
    QTest::newRow("panel descubierto") << QPoint(150, 35) << QString("Panel1") << izq << false << true;
    QTest::newRow("borde del panel") << QPoint(3, 40) << QString("Panel1") << izq << false << true;
    QTest::newRow("marco") << QPoint(1, 1) << QString("Bevel1") << izq << false << false;
    // The top left pixel of Bevel2: the panel's 3 plus 6 across, and 3 plus 36 down. The gauge and
    // Bevel3 start further in, so nothing covers it. Bevel3's row is worked out the same way: 3 +
    // 8 and 3 + 38.
    QTest::newRow("Bevel2") << QPoint(9, 39) << QString("Bevel2") << izq << false << false;
    QTest::newRow("Bevel3") << QPoint(11, 41) << QString("Bevel3") << izq << false << false;
    QTest::newRow("indicador") << QPoint(150, 50) << QString("ProgressBar") << izq << false << false;
    QTest::newRow("derecho solo") << QPoint(150, 20) << QString("EditComprobando") << der << false << false;
    // Together with the row above, this shows that the left button being down decides the drag,
    // not which button sent the press.
    QTest::newRow("derecho con el izquierdo pulsado") << QPoint(150, 35) << QString("Panel1") << der << true << true;
}

void PruebaBarrido::arrastre() {
    QFETCH(QPoint, punto);
    QFETCH(QString, destino);
    QFETCH(Qt::MouseButton, boton);
    QFETCH(bool, izquierdoYaPulsado);
    QFETCH(bool, mueve);

    AnfitrionConAvisos a;
    TfrmComprobarTodos v(dueno_.get(), a);
    // The rows name their widgets by text because the data function runs before any window exists;
    // here the names are matched to this window's widgets.
    const std::map<QString, QWidget*> nombres = {{"EditComprobando", v.EditComprobando},
                                                 {"Panel1", v.Panel1},
                                                 {"Bevel1", v.Bevel1},
                                                 {"Bevel2", v.Bevel2},
                                                 {"Bevel3", v.Bevel3},
                                                 {"ProgressBar", v.ProgressBar}};
    v.move(200, 150);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    QWidget* w = v.childAt(punto);
    // Makes sure the point still hits the widget the row was written for. Without it a layout
    // change could turn a row into a test of some other surface.
    QCOMPARE(w, nombres.at(destino));
    // Simulated mouse events take coordinates local to the widget that receives them. For the
    // Bevel3 row, (11, 41) in the window becomes (0, 0).
    const QPoint local = w->mapFrom(&v, punto);

    if (izquierdoYaPulsado)
        QTest::mousePress(v.Bevel1, Qt::LeftButton, {}, QPoint(1, 1)); // held down, drags nothing
    QTest::mousePress(w, boton, {}, local);
    QTest::mouseMove(w, local + QPoint(25, 15));
    // The window follows the pointer's shift exactly: 200 + 25 and 150 + 15. Surfaces that do not
    // drag leave it where it was.
    QCOMPARE(v.pos(), mueve ? QPoint(225, 165) : QPoint(200, 150));
    QTest::mouseRelease(w, boton, {}, local + QPoint(25, 15));
    if (izquierdoYaPulsado)
        QTest::mouseRelease(v.Bevel1, Qt::LeftButton, {}, QPoint(1, 1));
    // Released: the pointer moves on alone.
    QTest::mouseMove(w, local);
    QCOMPARE(v.pos(), mueve ? QPoint(225, 165) : QPoint(200, 150));
}

// Follows one successful sweep from start to end: what the window and the list show at each
// lookup, what the work file holds meanwhile, and what remains on disk afterwards.
void PruebaBarrido::barridoCompleto() {
    AnfitrionConAvisos a;
    // The old addresses put the entries in the order gamma, beta, alfa, and that is the order in
    // which the sweep is expected to ask for them.
    a.lista.SetModoOrden(Orden::PorIP); // so the file's order is not the names' order
    a.lista.InsertarEntrada("gamma", "10.0.0.1", "Web");
    a.lista.InsertarEntrada("alfa", "10.0.0.3", "Correo");
    a.lista.InsertarEntrada("beta", "10.0.0.2", "Web");
    e_->resolvedor->Contestar("gamma", "10.0.0.9");
    e_->resolvedor->Contestar("beta", "10.0.0.5", 450); // slow: four ticks come during it
    e_->resolvedor->Contestar("alfa", "10.0.0.1");

    // What a user could see at one moment, plus the number of lookups begun so far. Comparing
    // whole samples shows that nothing moved between two moments.
    struct Muestra {
        int cuenta;
        int porcentaje;
        QString texto;
        size_t preguntas;
        bool operator==(const Muestra& o) const {
            return cuenta == o.cuenta && porcentaje == o.porcentaje && texto == o.texto && preguntas == o.preguntas;
        }
    };
    // Declared before the lambdas that read it through a reference, and filled when Empezar
    // returns. That is early enough, because the first lookup comes from a later timer tick.
    QPointer<TfrmComprobarTodos> v;
    std::vector<Muestra> alEmpezar, duranteBeta;
    QByteArray temporal;
    auto muestra = [&] {
        return Muestra{a.lista.Cuenta(), v->ProgressBar->PercentDone(), v->EditComprobando->text(),
                       e_->resolvedor->pedidos.size()};
    };
    e_->resolvedor->alPreguntar = [&](const QByteArray& nombre) {
        alEmpezar.push_back(muestra());
        // Read at the first lookup, since a sweep whose last entry resolves deletes the work file
        // at its end.
        if (alEmpezar.size() == 1)
            temporal = LeerBytes(NombreFicheroTemp);
        // The three samples fall inside beta's 450 ms, so they can only be taken if events keep
        // running during a lookup.
        if (nombre == "beta")
            for (int ms : {150, 250, 350})
                QTimer::singleShot(ms, [&] { duranteBeta.push_back(muestra()); });
    };

    v = Empezar(a);
    // Prepared: nothing looked up yet, the list already empty.
    QCOMPARE(v->EditComprobando->text(), QStringLiteral("Comprobando:"));
    // One unit for each entry, which gives the 33, 66 and 100 per cent expected below.
    QCOMPARE(v->ProgressBar->MaxValue(), 3);
    QCOMPARE(v->ProgressBar->PercentDone(), 0);
    QCOMPARE(a.lista.Cuenta(), 0);
    QVERIFY(v->EnCurso());
    QVERIFY(Terminado(v));

    QCOMPARE(e_->resolvedor->pedidos, (std::vector<QByteArray>{"gamma", "beta", "alfa"}));
    // The work file holds pairs of name and type without the old address, in the order of the
    // sweep.
    QCOMPARE(temporal, LineasCRLF({"gamma", "Web", "beta", "Web", "alfa", "Correo"}));
    // During a lookup the gauge already counts the entry being checked while the list does not yet
    // hold it. For beta that is 2 of 3, shown as 66 with the fraction dropped, and one entry in
    // the list.
    const std::vector<Muestra> esperadoAlEmpezar = {
        {0, 33, "Comprobando: gamma", 1}, {1, 66, "Comprobando: beta", 2}, {2, 100, "Comprobando: alfa", 3}};
    QVERIFY(alEmpezar == esperadoAlEmpezar);
    QCOMPARE(duranteBeta.size(), size_t(3));
    // Still two lookups and one entry in all three samples: the ticks that arrive during a slow
    // lookup neither start the next one nor move the gauge.
    for (const Muestra& m : duranteBeta)
        QVERIFY(m == esperadoAlEmpezar[1]);
    // Each result went to its sorted place.
    QCOMPARE(a.ordenTrasInsertar,
             (std::vector<std::vector<QByteArray>>{{"gamma"}, {"beta", "gamma"}, {"alfa", "beta", "gamma"}}));

    // With the new addresses, order by address and order by name agree (.1 alfa, .5 beta, .9
    // gamma), so this check does not depend on which of the two is in force.
    QCOMPARE(LeerBytes(NombreFicheroDatos),
             LineasCRLF({"alfa", "10.0.0.1", "Correo", "beta", "10.0.0.5", "Web", "gamma", "10.0.0.9", "Web"}));
    QVERIFY(!QFile::exists(NombreFicheroTemp));
    // Empezar's save and the one at the end; nothing is written in between.
    QCOMPARE(a.guardados, 2);
    QCOMPARE(a.terminados, 1);
    QVERIFY(e_->mensajes.mensajes.empty());
}

// A name that does not resolve is a result, not an error: it is recorded in the list and saved,
// and no message appears. The work file left over from before must be replaced, not added to.
void PruebaBarrido::fallosRegistradosYFicheroConservado() {
    EscribirBytes(NombreFicheroTemp, LineasCRLF({"viejo", "de otro barrido", "x", "y"}));
    AnfitrionConAvisos a;
    a.lista.InsertarEntrada("a", "10.0.0.1", "TA");
    a.lista.InsertarEntrada("ab", NoEncontrado, "TAB");
    a.lista.InsertarEntrada("b", "10.0.0.2", "TB");
    a.lista.InsertarEntrada("c", NoEncontrado, "TC");
    e_->resolvedor->Contestar("a", "10.0.0.7");
    e_->resolvedor->Contestar("ab", "10.0.0.8"); // not found last time, found now
    // b and c do not resolve.

    QVERIFY(Terminado(Empezar(a)));
    // ABTAB... sorts before ATA...: the type is part of the key.
    QCOMPARE(
        a.Entradas(),
        (std::vector<Entrada>{
            {"ab", "10.0.0.8", "TAB"}, {"a", "10.0.0.7", "TA"}, {"b", NoEncontrado, "TB"}, {"c", NoEncontrado, "TC"}}));
    // Only what the sweep inserts is counted here; the four entries set up above went straight
    // into the list and are not included.
    QCOMPARE(a.insertadas.size(), size_t(4));
    // The last entry failed: the work file stays, this sweep's pairs only.
    QCOMPARE(LeerBytes(NombreFicheroTemp), LineasCRLF({"ab", "TAB", "a", "TA", "b", "TB", "c", "TC"}));
    QCOMPARE(LeerBytes(NombreFicheroDatos), LineasCRLF({"ab", "10.0.0.8", "TAB", "a", "10.0.0.7", "TA", "b",
                                                        NoEncontrado, "TB", "c", NoEncontrado, "TC"}));
    QCOMPARE(a.terminados, 1);
    QVERIFY(e_->mensajes.mensajes.empty());
}

// A long name still shows "Comprobando:", the start of the text.
void PruebaBarrido::nombreLargo() {
    AnfitrionConAvisos a;
    const QByteArray largo = "servidor-con-un-nombre-bastante-largo-para-el-campo-de-texto.ejemplo.es";
    a.lista.InsertarEntrada(largo, "10.0.0.1", "Web");
    e_->resolvedor->Contestar(largo, "10.0.0.2");
    // Starts at a value no cursor can have, so the test also fails if the lookup never happens.
    // The position has to be read during the lookup, as the field goes with the window.
    int cursor = -1;
    QPointer<TfrmComprobarTodos> v;
    e_->resolvedor->alPreguntar = [&](const QByteArray&) { cursor = v->EditComprobando->cursorPosition(); };
    v = Empezar(a);
    QVERIFY(Terminado(v));
    QCOMPARE(cursor, 0);
}

// With nothing to check, the sweep ends and saves before Empezar returns. The window itself goes
// only once the event loop runs, so it can still be examined here.
void PruebaBarrido::listaVacia() {
    AnfitrionConAvisos a;
    QPointer<TfrmComprobarTodos> v = Empezar(a);
    QVERIFY(v);
    QVERIFY(!v->EnCurso());
    QCOMPARE(v->ProgressBar->MaxValue(), 0);
    // A maximum of zero must not lead to a division by zero; the gauge reads 0% instead.
    QCOMPARE(v->ProgressBar->Texto(), QStringLiteral("0%"));
    QCOMPARE(a.terminados, 1);
    QCOMPARE(a.guardados, 2);
    QVERIFY(Terminado(v, 1000));
    QVERIFY(e_->resolvedor->pedidos.empty());
    QCOMPARE(LeerBytes(NombreFicheroDatos), QByteArray());
    QVERIFY(!QFile::exists(NombreFicheroTemp));
    QVERIFY(e_->mensajes.mensajes.empty());
}

void PruebaBarrido::nombreNumerico() {
    AnfitrionConAvisos a;
    a.lista.InsertarEntrada("127.1", "1.2.3.4", "Local");
    a.lista.InsertarEntrada("zeta", "10.0.0.1", "Web");
    e_->resolvedor->Contestar("zeta", "10.0.0.2");

    QVERIFY(Terminado(Empezar(a)));
    QCOMPARE(e_->resolvedor->pedidos, std::vector<QByteArray>{"zeta"});
    QCOMPARE(a.Entradas(), (std::vector<Entrada>{{"127.1", "127.0.0.1", "Local"}, {"zeta", "10.0.0.2", "Web"}}));
    QVERIFY(!QFile::exists(NombreFicheroTemp));
}

// The point of the sweep at which a file operation goes wrong. Each value has its own row of
// expectations and its own case in the switch of erroresDeFichero.
enum class Fallo {
    Preparando,
    LeyendoTemporal,
    GuardandoTrasExito,
    GuardandoTrasFallo,
    TemporalDesaparecido,
    TemporalQueNoSeBorra
};
// Lets the enum be a column type: addColumn and QFETCH pass values through QVariant.
Q_DECLARE_METATYPE(Fallo)

void PruebaBarrido::erroresDeFichero_data() {
    QTest::addColumn<Fallo>("fallo");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<QString>("fichero"); // the file the report names; empty when none
    QTest::addColumn<int>("consultas");
    QTest::addColumn<int>("recargas");
    QTest::addColumn<bool>("conResultados"); // the list holds what the sweep found
    QTest::addColumn<bool>("guardado");      // and the data file too
    // The sweep fails before it has emptied the list, so there are no lookups and nothing to
    // reload.
    QTest::newRow("preparando") << Fallo::Preparando << QString("File access denied.") << NombreFicheroTemp << 0 << 0
                                << false << false;
    // Here the list has already been emptied and holds one result out of three. It is refilled
    // from the data file, and that one result is given up.
    QTest::newRow("leyendo el temporal") << Fallo::LeyendoTemporal << QString("I/O error 5.") << QString() << 1 << 1
                                         << false << false;
    // After the last entry the list is whole: it stays, for the next save.
    QTest::newRow("guardando tras un éxito")
        << Fallo::GuardandoTrasExito << QString("Disk full.") << QString() << 3 << 0 << true << false;
    // Differs from the row above in that the last name does not resolve, the case in which the
    // work file is kept. The save fails in the same way on both paths.
    QTest::newRow("guardando tras un fallo")
        << Fallo::GuardandoTrasFallo << QString("Disk full.") << QString() << 3 << 0 << true << false;
    // Deleted by another program's sweep meanwhile: what deleting it wanted, so nothing to report.
    QTest::newRow("temporal desaparecido")
        << Fallo::TemporalDesaparecido << QString() << QString() << 3 << 0 << true << true;
    // The work file cannot be deleted: the list is saved all the same.
    QTest::newRow("temporal que no se borra")
        << Fallo::TemporalQueNoSeBorra << QString("I/O error 39.") << NombreFicheroTemp << 3 << 0 << true << true;
}

// Provokes one failure, checks what the user is told and what the list and the data file hold,
// then removes the cause and runs a second sweep, which must succeed.
void PruebaBarrido::erroresDeFichero() {
    QFETCH(Fallo, fallo);
    // Optional because just one row replaces the reader. It also lets the replacement be withdrawn
    // before the second sweep, while the rest of the test goes on.
    std::optional<LectorFicheroTemp::AbridorTemporal> falla;
    AnfitrionConAvisos a;
    const std::vector<Entrada> antes = {{"a", "10.0.0.1", "T1"}, {"b", "10.0.0.2", "T2"}, {"c", "10.0.0.3", "T3"}};
    for (const Entrada& e : antes)
        a.lista.InsertarEntrada(e.nombre, e.ip, e.tipo);
    e_->resolvedor->Contestar("a", "10.0.0.11");
    e_->resolvedor->Contestar("b", "10.0.0.12");
    // Without an answer for c the last entry ends as not found.
    if (fallo != Fallo::GuardandoTrasFallo)
        e_->resolvedor->Contestar("c", "10.0.0.13");

    switch (fallo) {
    case Fallo::Preparando:
        // A folder that bears the work file's name prevents the file from being created.
        QVERIFY(QDir().mkdir(NombreFicheroTemp));
        break;
    case Fallo::LeyendoTemporal: // the name of the second entry
        falla.emplace(LectorQueFalla::Abridor(2));
        break;
    case Fallo::GuardandoTrasExito:
    case Fallo::GuardandoTrasFallo:
        // The first save is the one in Empezar, so the failure falls on the save that closes the
        // sweep.
        a.fallarGuardado = 2;
        break;
    case Fallo::TemporalDesaparecido:
    case Fallo::TemporalQueNoSeBorra:
        // While the last lookup runs, the work file is already read to its end.
        e_->resolvedor->alPreguntar = [fallo](const QByteArray& nombre) {
            if (nombre != "c")
                return;
            QFile::remove(NombreFicheroTemp);
            if (fallo == Fallo::TemporalQueNoSeBorra) { // a folder with something in it
                QDir().mkdir(NombreFicheroTemp);
                EscribirBytes(NombreFicheroTemp + QStringLiteral("/dentro"), "x");
            }
        };
        break;
    }

    QPointer<TfrmComprobarTodos> v = Empezar(a);
    QVERIFY(Terminado(v));
    QFETCH(QString, mensaje); // empty: none
    QFETCH(QString, fichero);
    // Used again after the second sweep, to show that it added no message.
    const size_t informes = mensaje.isEmpty() ? 0 : 1;
    QCOMPARE(e_->mensajes.mensajes.size(), informes);
    if (informes) {
        QCOMPARE(e_->mensajes.mensajes[0].texto, fichero.isEmpty() ? mensaje : ConFichero(mensaje, fichero));
        QCOMPARE(e_->mensajes.mensajes[0].titulo, QStringLiteral("Tolvena"));
        QCOMPARE(e_->mensajes.mensajes[0].icono, Dialogos::Icono::Error);
    }
    QTEST(int(e_->resolvedor->pedidos.size()), "consultas");
    QCOMPARE(a.insertadas.size(), e_->resolvedor->pedidos.size()); // none recorded twice
    QTEST(a.recargas, "recargas");
    QCOMPARE(a.terminados, 1);
    // The list is whole either way: with every result, or as the data file kept it.
    const std::vector<Entrada> despues = {{"a", "10.0.0.11", "T1"},
                                          {"b", "10.0.0.12", "T2"},
                                          {"c", fallo == Fallo::GuardandoTrasFallo ? NoEncontrado : "10.0.0.13", "T3"}};
    QFETCH(bool, conResultados);
    QFETCH(bool, guardado);
    // The list and the data file are checked apart because they can differ: after a failed save
    // the list holds the new addresses while the file still has the old ones.
    QCOMPARE(a.Entradas(), conResultados ? despues : antes);
    QCOMPARE(LeerBytes(NombreFicheroDatos), Fichero(guardado ? despues : antes));
    QCOMPARE(a.resultado.recargada, a.recargas == 1);

    // Nothing of the failed sweep is left behind to stop the next one.
    QFile::remove(NombreFicheroTemp + QStringLiteral("/dentro"));
    // In rows that made no folder this call and the one before it simply fail, which does no harm.
    // A work file left behind stays, since a new sweep replaces it.
    QDir().rmdir(NombreFicheroTemp);
    falla.reset();
    a.fallarGuardado = 0;
    // Otherwise the lookup of c would spoil the work file again in the second sweep.
    e_->resolvedor->alPreguntar = nullptr;
    e_->resolvedor->Contestar("c", "10.0.0.13");
    QVERIFY(Terminado(Empezar(a)));
    QCOMPARE(a.Entradas(),
             (std::vector<Entrada>{{"a", "10.0.0.11", "T1"}, {"b", "10.0.0.12", "T2"}, {"c", "10.0.0.13", "T3"}}));
    QCOMPARE(e_->mensajes.mensajes.size(), informes);
}

// Two errors of one end (the work file that cannot be deleted, then the save) are two reports, in
// that order, owned by the main window, each up while the sweep is still ending.
void PruebaBarrido::dosErroresEnSuOrden() {
    AnfitrionConAvisos a;
    a.lista.InsertarEntrada("a", "10.0.0.1", "T1");
    e_->resolvedor->Contestar("a", "10.0.0.11");
    // Runs during the only lookup: it swaps the work file for a folder that is not empty, so the
    // deletion at the end fails. The second error comes from the failing save set up below.
    e_->resolvedor->alPreguntar = [](const QByteArray&) {
        QFile::remove(NombreFicheroTemp);
        QDir().mkdir(NombreFicheroTemp);
        EscribirBytes(NombreFicheroTemp + QStringLiteral("/dentro"), "x");
    };
    a.fallarGuardado = 2;
    QPointer<TfrmComprobarTodos> v;
    std::vector<Dialogos::Mensaje> informes;
    std::vector<MotorBarrido::Estado> alInformar;
    // Watches messages for as long as it is in scope, and notes the engine's state at the moment
    // each one appears; once the sweep is over that could no longer be asked.
    const Dialogos::ObservadorTemporal observador([&](const Dialogos::Mensaje& m) {
        informes.push_back(m);
        // A message that came before Empezar returned would find no window yet; it is then noted
        // as SinEmpezar, which the check below does not accept.
        alInformar.push_back(v ? v->Motor().EstadoActual() : MotorBarrido::Estado::SinEmpezar);
    });
    v = Empezar(a);
    QVERIFY(Terminado(v));
    QCOMPARE(informes.size(), size_t(2));
    QCOMPARE(informes[0].texto, ConFichero(QStringLiteral("I/O error 39."), NombreFicheroTemp));
    QCOMPARE(informes[1].texto, QStringLiteral("Disk full."));
    for (const Dialogos::Mensaje& m : informes)
        QCOMPARE(m.dueno, dueno_.get());
    QCOMPARE(alInformar, (std::vector<MotorBarrido::Estado>(2, MotorBarrido::Estado::Terminando)));
    QFile::remove(NombreFicheroTemp + QStringLiteral("/dentro"));
    QDir().rmdir(NombreFicheroTemp);
}

// Uses real name resolution. The name localhost is expected to give the loopback address, while
// the .invalid domain is reserved so that it never resolves.
void PruebaBarrido::resolvedorDelSistema() {
    // Takes the place of the test resolver until the end of this function. The test resolver has
    // no answer for localhost, so the address expected below cannot come from it.
    const TNMEcho::ResolvedorTemporal delSistema(nullptr);
    AnfitrionConAvisos a;
    a.lista.InsertarEntrada("localhost", "10.9.9.9", "Propio");
    a.lista.InsertarEntrada("nohay.invalid", "10.8.8.8", "Ninguno");
    // A real lookup that fails may take much longer than a simulated one, hence 30 seconds instead
    // of 10.
    QVERIFY(Terminado(Empezar(a), 30000));
    QCOMPARE(a.Entradas(),
             (std::vector<Entrada>{{"localhost", "127.0.0.1", "Propio"}, {"nohay.invalid", NoEncontrado, "Ninguno"}}));
    QCOMPARE(LeerBytes(NombreFicheroTemp), LineasCRLF({"localhost", "Propio", "nohay.invalid", "Ninguno"}));
    QVERIFY(e_->mensajes.mensajes.empty());
}

// The two ways a user can stop a sweep. Both must leave the same list and the same file.
enum class Parada { Escape, Cierre };
Q_DECLARE_METATYPE(Parada)

void PruebaBarrido::detener_data() {
    QTest::addColumn<Parada>("parada");
    QTest::addColumn<bool>("enConsulta"); // during b's slow lookup, or between a's result and b's tick
    QTest::newRow("Escape entre dos entradas") << Parada::Escape << false;
    QTest::newRow("Escape durante una consulta lenta") << Parada::Escape << true;
    QTest::newRow("cierre entre dos entradas") << Parada::Cierre << false;
    QTest::newRow("cierre durante una consulta lenta") << Parada::Cierre << true;
}

// A stopped sweep keeps what it found, puts back the rest as they were, saves and goes.
void PruebaBarrido::detener() {
    QFETCH(Parada, parada);
    QFETCH(bool, enConsulta);
    AnfitrionConAvisos a;
    const std::vector<Entrada> antes = {
        {"a", "10.0.0.1", "T1"}, {"b", "10.0.0.2", "T2"}, {"c", NoEncontrado, "T3"}, {"d", "10.0.0.4", "T4"}};
    for (const Entrada& e : antes)
        a.lista.InsertarEntrada(e.nombre, e.ip, e.tipo);
    e_->resolvedor->Contestar("a", "10.0.0.11");
    // Slow enough for the stop request to arrive while this lookup is still running.
    e_->resolvedor->Contestar("b", "10.0.0.12", 300);
    e_->resolvedor->Contestar("c", "10.0.0.13");
    e_->resolvedor->Contestar("d", "10.0.0.14");

    QPointer<TfrmComprobarTodos> v;
    // Whether the sweep was still running right after the request to stop. Between two entries it
    // stops at once; during a lookup it has to wait for the answer.
    bool seguiaTrasPedir = false;
    const auto parar = [&] {
        if (parada == Parada::Escape) // from the text field, which passes it on, or the window itself
            QTest::keyClick(enConsulta ? static_cast<QWidget*>(v->EditComprobando) : v.data(), Qt::Key_Escape);
        else
            QVERIFY(!v->close()); // refused: the window goes once the sweep has stopped
        seguiaTrasPedir = v && v->EnCurso();
    };
    if (enConsulta)
        e_->resolvedor->alPreguntar = [&](const QByteArray& nombre) {
            // Posted instead of called directly, so that it runs from the event loop once the
            // lookup is waiting. With the window as context, the call is dropped if the window
            // goes first.
            if (nombre == "b")
                QTimer::singleShot(0, v.data(), parar);
        };
    else // once a's tick has returned, before the next
        a.alComprobar = [&](const QByteArray& nombre) {
            // The zero delay lets the tick that recorded a return first, and still comes before
            // the next tick.
            if (nombre == "a")
                QTimer::singleShot(0, v.data(), parar);
        };
    v = Empezar(a);
    QVERIFY(Terminado(v));

    QCOMPARE(seguiaTrasPedir, enConsulta);
    // The lookup in flight is completed and counted, so stopping during b leaves two names asked
    // and stopping before it leaves one.
    const std::vector<QByteArray> preguntados =
        enConsulta ? std::vector<QByteArray>{"a", "b"} : std::vector<QByteArray>{"a"};
    QCOMPARE(e_->resolvedor->pedidos, preguntados);
    // Unvisited entries return with their old address, also c, which had none: the resolver could
    // answer for c, but it is never asked.
    std::vector<Entrada> despues = antes;
    despues[0].ip = "10.0.0.11";
    if (enConsulta)
        despues[1].ip = "10.0.0.12";
    QCOMPARE(a.Entradas(), despues);
    QCOMPARE(LeerBytes(NombreFicheroDatos), Fichero(despues));
    QVERIFY(!QFile::exists(NombreFicheroTemp));
    QCOMPARE(a.terminados, 1);
    QVERIFY(a.resultado.interrumpido);
    // The total covers the whole list while comprobadas covers just the entries reached: 1 or 2 of
    // 4. Each of those got a new address, so the number of changes is the same.
    QCOMPARE(a.resultado.total, 4);
    QCOMPARE(a.resultado.comprobadas, int(preguntados.size()));
    QCOMPARE(a.resultado.cambios.size(), preguntados.size());
    // The remaining entries are put back without reloading the list from disk.
    QCOMPARE(a.recargas, 0);
    QVERIFY(e_->mensajes.mensajes.empty());
}

namespace {
const QByteArray DatosIniciales =
    LineasCRLF({"alfa", "10.0.0.1", "Web", "beta", "10.0.0.2", "Web", "gamma", "10.0.0.3", "Correo"});
// Every address differs from the initial one, so an entry that was skipped or put back unchanged
// is visible in the file.
const QByteArray DatosComprobados =
    LineasCRLF({"alfa", "10.1.0.1", "Web", "beta", "10.1.0.2", "Web", "gamma", "10.1.0.3", "Correo"});
} // namespace

TForm1& PruebaBarrido::Principal(bool cambian) {
    // Without these answers none of the three names resolves.
    if (cambian) {
        e_->resolvedor->Contestar("alfa", "10.1.0.1");
        e_->resolvedor->Contestar("beta", "10.1.0.2");
        e_->resolvedor->Contestar("gamma", "10.1.0.3");
    }
    return Principal(DatosIniciales);
}

// Callers have to pass a real QByteArray: a string literal would convert to bool and pick the
// other overload. The returned reference is valid only until v_ or its window is reset.
TForm1& PruebaBarrido::Principal(const QByteArray& datos) {
    // Built without opening the window, so that the resolver and the data file are in place before
    // Abrir creates it.
    v_ = std::make_unique<VentanaDePrueba>(VentanaDePrueba::SinAbrir{});
    v_->resolvedor = e_->resolvedor;
    EscribirBytes(NombreFicheroDatos, datos);
    v_->Abrir();
    return *v_->f;
}

// Follows a sweep started from the main window's menu: where its window appears, which commands
// are blocked meanwhile, which still work, and how everything returns to normal at the end.
void PruebaBarrido::desdeLaVentanaPrincipal() {
    TForm1& f = Principal();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTest::qWait(20); // the window centres itself once more when its frame arrives
    f.move(100, 50);
    QTRY_COMPARE(f.frameGeometry(), QRect(100, 50, 437, 379)); // the platform's frame adds 2 pixels a side
    // Saving, re-checking, removing, re-sorting and checking all again.
    const auto comandos = [&f] {
        return std::vector<bool>{
            Hijo<QPushButton>(f, "btnAnadir")->isEnabled(), Hijo<QAction>(f, "Eliminar")->isEnabled(),
            Hijo<QAction>(f, "ComprobarEste")->isEnabled(), Hijo<QAction>(f, "ComprobarTodos")->isEnabled(),
            Hijo<VistaLista>(f, "ListView")->horizontalHeader()->sectionsClickable()};
    };
    QCOMPARE(comandos(), std::vector<bool>(5, true));

    Hijo<QAction>(f, "ComprobarTodos")->trigger();
    QPointer<TfrmComprobarTodos> v = qobject_cast<TfrmComprobarTodos*>(f.frmComprobarTodos());
    QVERIFY(v);
    QVERIFY(v->EnCurso());
    QVERIFY(v->isVisible());
    QCOMPARE(v->parentWidget(), &f);
    // Centred on the main window's outer size, each half rounded down: 100 + 218 - 153, 50 + 189 - 37.
    QCOMPARE(v->frameGeometry(), QRect(165, 202, 307, 75));
    QCOMPARE(comandos(), std::vector<bool>(5, false));

    // The sweep empties the list first, so one entry means that the first result is in and two are
    // still to come. The checks that follow need this middle state.
    QTRY_COMPARE(f.Lista().Cuenta(), 1);
    QVERIFY(v->EnCurso());
    // A press in the list sets the menu by the selection, but leaves these two off.
    const QPoint fila = Hijo<VistaLista>(f, "ListView")->visualRect(f.Lista().index(0, 1)).center();
    QTest::mouseClick(Hijo<VistaLista>(f, "ListView")->viewport(), Qt::LeftButton, {}, fila);
    QCOMPARE(f.EntradaSeleccionada(), 0);
    // Shows that the press did update the menu by the selection; the blocked commands stay off in
    // spite of it.
    QVERIFY(Hijo<QAction>(f, "Explorar")->isEnabled());
    QCOMPARE(comandos(), std::vector<bool>(5, false));
    // The header does not re-sort.
    QHeaderView* cabecera = Hijo<VistaLista>(f, "ListView")->horizontalHeader();
    // Ten pixels into the second column, clear of the edge where a press would resize it. With
    // sorting available the order would change.
    QTest::mouseClick(cabecera->viewport(), Qt::LeftButton, {}, QPoint(cabecera->sectionViewportPosition(1) + 10, 5));
    QCOMPARE(f.Lista().ModoOrden(), Orden::PorNombre);
    // Copying and searching work on what the list holds so far.
    Hijo<QAction>(f, "CopiarNombre")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("alfa"));
    Hijo<QLineEdit>(f, "EditBuscar")->setText(QStringLiteral("alfa"));
    Hijo<QPushButton>(f, "btnBuscar")->click();
    QCOMPARE(f.EntradaSeleccionada(), 0);
    QVERIFY(v_->mensajes.mensajes.empty());
    // A second sweep does not start, whichever way it is asked for.
    f.ComprobarTodosClick();
    QCOMPARE(f.frmComprobarTodos(), v.data());
    // In the middle of a sweep the file still holds the old data complete, so an interruption
    // loses nothing.
    QCOMPARE(LeerBytes(NombreFicheroDatos), DatosIniciales);

    QTRY_VERIFY(v.isNull());
    // Each name once: the second request added no lookups.
    QCOMPARE(e_->resolvedor->pedidos, (std::vector<QByteArray>{"alfa", "beta", "gamma"}));
    QCOMPARE(LeerBytes(NombreFicheroDatos), DatosComprobados);
    QCOMPARE(f.Lista().Cuenta(), 3);
    QCOMPARE(comandos(), std::vector<bool>(5, true));
    // Every address changed: the summary follows.
    QTRY_COMPARE(v_->mensajes.mensajes.size(), size_t(1));
    QCOMPARE(v_->mensajes.mensajes[0].titulo, QStringLiteral("Comprobación terminada"));
}

// With no lookup in flight the main window can close at once. The sweep ends inside close, with
// the list complete again.
void PruebaBarrido::cierreDuranteElBarrido() {
    {
        TForm1& f = Principal();
        Hijo<QAction>(f, "ComprobarTodos")->trigger();
        QTRY_COMPARE(f.Lista().Cuenta(), 1);
        QVERIFY(f.close());
        QVERIFY(!f.BarridoEnCurso());
        QCOMPARE(f.Lista().Cuenta(), 3);
        // Destroys the main window, after which `f` must not be used; the inner block ends the
        // reference's life together with it.
        v_->f.reset();
    }
    // The sweep stopped and saved: the result found, the old addresses for the rest, no summary.
    QCOMPARE(LeerBytes(NombreFicheroDatos),
             LineasCRLF({"alfa", "10.1.0.1", "Web", "beta", "10.0.0.2", "Web", "gamma", "10.0.0.3", "Correo"}));
    QVERIFY(!QFile::exists(NombreFicheroTemp));
    // Gives a summary posted late the chance to appear before its absence is checked.
    QTest::qWait(10);
    QVERIFY(v_->mensajes.mensajes.empty());

    v_->Abrir(false); // over the same directory, not shown
    TForm1& f = *v_->f;
    // A sweep over the partly updated file must run to its end as usual, so the stopped one left
    // nothing in its way.
    Hijo<QAction>(f, "ComprobarTodos")->trigger();
    QTRY_VERIFY(!f.frmComprobarTodos());
    QCOMPARE(LeerBytes(NombreFicheroDatos), DatosComprobados);
}

// The close waits for the lookup in flight, keeps its result, saves, and then takes place.
void PruebaBarrido::cierreDuranteUnaConsultaLenta() {
    TForm1& f = Principal();
    // Replaces the answer Principal set with a slow one for the same address, so the close can
    // arrive during the lookup.
    e_->resolvedor->Contestar("beta", "10.1.0.2", 300);
    // Starts as true so that only a close that was really refused makes it false.
    bool cerrada = true;
    e_->resolvedor->alPreguntar = [&](const QByteArray& nombre) {
        if (nombre == "beta")
            QTimer::singleShot(0, &f, [&] { cerrada = f.close(); });
    };
    Hijo<QAction>(f, "ComprobarTodos")->trigger();
    // Nobody calls close again: the window disappears by itself when the postponed close is
    // carried out.
    QTRY_VERIFY(!f.isVisible());
    QVERIFY(!cerrada); // put off until the lookup had ended
    QVERIFY(!f.frmComprobarTodos() || !f.BarridoEnCurso());
    // The name gamma is never asked for, which is why its old address appears in the file below.
    QCOMPARE(e_->resolvedor->pedidos, (std::vector<QByteArray>{"alfa", "beta"}));
    QCOMPARE(LeerBytes(NombreFicheroDatos),
             LineasCRLF({"alfa", "10.1.0.1", "Web", "beta", "10.1.0.2", "Web", "gamma", "10.0.0.3", "Correo"}));
    QVERIFY(!QFile::exists(NombreFicheroTemp));
    QTest::qWait(10);
    QVERIFY(v_->mensajes.mensajes.empty());
}

void PruebaBarrido::anadirRechazadoDuranteElBarrido() {
    TForm1& f = Principal();
    // The name would resolve, so if the addition got through it would end up in the list and in
    // the file.
    e_->resolvedor->Contestar("nuevo", "10.2.0.1");
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    Hijo<QAction>(f, "ComprobarTodos")->trigger();
    QTRY_COMPARE(f.Lista().Cuenta(), 1);
    Hijo<QLineEdit>(f, "editNombreServidor")->setFocus();
    Hijo<QLineEdit>(f, "editNombreServidor")->setText(QStringLiteral("nuevo"));
    // Both ways of adding are tried, Return in the name field and the button, since blocking one
    // does not by itself block the other.
    QTest::keyClick(Hijo<QLineEdit>(f, "editNombreServidor"), Qt::Key_Return);
    Hijo<QPushButton>(f, "btnAnadir")->click();
    QVERIFY(std::find(e_->resolvedor->pedidos.begin(), e_->resolvedor->pedidos.end(), "nuevo") ==
            e_->resolvedor->pedidos.end());
    QCOMPARE(LeerBytes(NombreFicheroDatos), DatosIniciales);
    QTRY_VERIFY(!f.frmComprobarTodos());
    QCOMPARE(LeerBytes(NombreFicheroDatos), DatosComprobados);
}

// A lookup started by the main window itself keeps handling events while it waits, so the menu can
// be reached in the middle of it. A sweep asked for at that moment must not start.
void PruebaBarrido::noEmpiezaMientrasEsperaLaVentana() {
    TForm1& f = Principal(false);
    e_->resolvedor->reglas["lento.invalid"] = {std::nullopt, 300};
    bool intentado = false;
    QWidget* ventana = nullptr;
    // Fires 50 ms into a lookup that lasts 300, so the request falls inside the wait.
    QTimer::singleShot(50, &f, [&] {
        Hijo<QAction>(f, "ComprobarTodos")->trigger();
        ventana = f.frmComprobarTodos();
        intentado = true;
    });
    Hijo<TNMEcho>(f, "Echo")->Host = "lento.invalid";
    QVERIFY_THROWS_EXCEPTION(ESockError, Hijo<TNMEcho>(f, "Echo")->ResolveRemoteHost());
    // Proves that the timer fired during the call; otherwise a null window would say nothing.
    QVERIFY(intentado);
    QVERIFY(!ventana);
    // The list was not emptied, so the refused sweep did not even begin its preparation.
    QCOMPARE(f.Lista().Cuenta(), 3);
}

// While a sweep refills the list nothing is reloaded. Its last save takes the file as the others
// left it, with the addresses the sweep found: their added entry, their removal and their type
// stay, and so does every result of the sweep.
void PruebaBarrido::cambioDuranteUnBarrido() {
    // The names are addresses themselves, so each entry resolves to its own name without a lookup,
    // and no answers have to be set up.
    const auto numerica = [](int i, const QByteArray& ip, const QByteArray& tipo = "Web") {
        return Entrada{"10.0.0." + QByteArray::number(i), ip, tipo};
    };
    std::vector<Entrada> entradas;
    for (int i = 1; i <= 20; ++i)
        entradas.push_back(numerica(i, "<Host not found>"));
    TForm1& f = Principal(Fichero(entradas));
    QVERIFY(v_->activa);
    Hijo<QAction>(f, "ComprobarTodos")->trigger();
    QVERIFY(f.BarridoEnCurso());
    std::vector<Entrada> deFuera(entradas.begin(), entradas.end() - 1); // 10.0.0.20 removed
    deFuera[2].tipo = "Router";
    deFuera.push_back({"ajeno", "10.1.1.1", "Web"});
    EscribirDeFuera(Fichero(deFuera), true);
    v_->MirarDatos();
    // The sweep may already have ended when the file is looked at, and then the outside entry may
    // rightly be in the list; the check holds only while it runs.
    if (f.BarridoEnCurso())
        QCOMPARE(f.Lista().PosicionDe("ajeno"), -1);
    QTRY_VERIFY_WITH_TIMEOUT(!f.frmComprobarTodos(), 10000);

    std::vector<Entrada> esperadas;
    for (int i = 1; i <= 19; ++i)
        esperadas.push_back(numerica(i, "10.0.0." + QByteArray::number(i), i == 3 ? "Router" : "Web"));
    esperadas.push_back({"ajeno", "10.1.1.1", "Web"});
    QCOMPARE(f.Lista().Cuenta(), int(esperadas.size()));
    // Found by name, so the test does not depend on how the list sorts these names.
    for (const Entrada& e : esperadas)
        QCOMPARE(f.Lista().EntradaEn(f.Lista().PosicionDe(e.nombre)), e);
    const QByteArray guardado = LeerBytes(NombreFicheroDatos);
    // Three lines for each entry: 19 numeric ones and ajeno make 20, so 60 line ends. An entry
    // duplicated or lost in the merge would change the count.
    QCOMPARE(guardado.count("\r\n"), 3 * int(esperadas.size()));
    QVERIFY(guardado.contains("ajeno\r\n10.1.1.1\r\n"));
    QVERIFY(guardado.contains("10.0.0.3\r\n10.0.0.3\r\nRouter\r\n"));
    v_->MirarDatos();
    QCOMPARE(f.Lista().Cuenta(), int(esperadas.size())); // its own save: no reload after
    // The sweep's own summary of the 19 new addresses, and no error.
    QTRY_COMPARE(v_->mensajes.mensajes.size(), size_t(1));
    QCOMPARE(v_->mensajes.mensajes[0].titulo, QStringLiteral("Comprobación terminada"));
}

// A sweep stopped before it reached an entry that others changed meanwhile leaves their address.
void PruebaBarrido::barridoParadoConCambioDeFuera() {
    std::vector<Entrada> entradas;
    for (int i = 1; i <= 20; ++i)
        entradas.push_back({"10.0.0." + QByteArray::number(i), "<Host not found>", "Web"});
    TForm1& f = Principal(Fichero(entradas));
    QVERIFY(v_->activa);
    Hijo<QAction>(f, "ComprobarTodos")->trigger();
    QVERIFY(f.BarridoEnCurso());
    std::vector<Entrada> deFuera = entradas;
    // The last entry, the one the sweep would reach last, so the stop comes well before it.
    deFuera[19].ip = "9.9.9.9";
    EscribirDeFuera(Fichero(deFuera), true);
    // Sent straight after the outside change, without letting the event loop run in between.
    QTest::keyClick(f.frmComprobarTodos(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!f.frmComprobarTodos(), 10000);
    // The outside address wins over the old text that the stopped sweep puts back for entries it
    // did not reach.
    QVERIFY(LeerBytes(NombreFicheroDatos).contains("10.0.0.20\r\n9.9.9.9\r\n"));
}

// Creates the application object and runs the test slots. The include after it is needed because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(PruebaBarrido)
#include "tst_barrido.moc"
