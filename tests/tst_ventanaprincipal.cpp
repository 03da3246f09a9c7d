// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Aplicacion.h"
#include "app/CentradoEnPantalla.h"
#include "app/TForm1.h"
#include "hostlist/Ansi.h"
#include "hostlist/DatosFichero.h"
#include "platform/TNMEcho.h"
#include "support/ApoyoPruebas.h"
#include "support/ResolvedorDePrueba.h"
#include "support/VentanaDePrueba.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStyleOptionButton>
#include <QTableView>
#include <QtTest>

#include <memory>
#include <optional>
#include <vector>

namespace {

// A data file of `n` entries named srv00, srv01, ... written in reverse order.
QByteArray FicheroDe(int n, const QByteArray& tipo = "Web") {
    std::vector<QByteArray> lineas;
    for (int i = n - 1; i >= 0; --i) {
        // Two digits keep name order equal to number order: without the padding srv10 would sort
        // before srv2. This holds for up to 100 entries, since srv100 would sort before srv11.
        lineas.push_back(QByteArray("srv") + QByteArray::number(i).rightJustified(2, '0'));
        lineas.push_back("10.0.0." + QByteArray::number(i + 1));
        lineas.push_back(tipo);
    }
    return LineasCRLF(lineas);
}

// A close asked for by `pedir` while a slow lookup waits: the window stays until the wait is over,
// then goes.
template <typename F> void CerrarDuranteUnaConsulta(TForm1& f, F pedir) {
    // The 100 ms answer must come well after the 10 ms timer below, or `pedir` would run when no
    // lookup is waiting and the test would prove nothing.
    const auto lento = std::make_shared<ResolvedorDePrueba>();
    lento->Contestar("srv.example", "127.0.0.1", 100);
    Hijo<TNMEcho>(f, "Echo")->SetResolvedor(lento);
    Hijo<TNMEcho>(f, "Echo")->Host = "srv.example";
    bool visibleTrasPedir = false;
    // ResolveRemoteHost blocks its caller but keeps events running, so this timer fires inside the
    // call. That is also why capturing the local flag by reference works: the flag outlives the
    // wait.
    QTimer::singleShot(10, &f, [&] {
        pedir();
        visibleTrasPedir = f.isVisible();
    });
    Hijo<TNMEcho>(f, "Echo")->ResolveRemoteHost();
    // The flag was taken inside the wait, right after the close request. Checking f.isVisible()
    // here instead would be too late, because the wait has already ended and the window may be
    // gone.
    QVERIFY(visibleTrasPedir);
    // The postponed close may need another turn of the event loop after the lookup returns, hence
    // the retrying check.
    QTRY_VERIFY(!f.isVisible());
}

} // namespace

// Each test, and each data row of a test, gets its own fixture from init(), with no window yet.
// The usual order is to write the data file, call Abrir() so the window loads it, then show the
// window with v_->Mostrar() if the test needs focus, painting or key events. Messages the program
// would show are collected in v_->mensajes, where the tests read them.
class PruebaVentanaPrincipal : public QObject {
    Q_OBJECT

private slots:
    // The look the program starts with, so sizes and clipping are checked as users see them.
    void initTestCase() { Aplicacion::AplicarAspecto(); }

    // The window is not created here because the program loads its data file on opening; a test
    // must first be able to put a file, a directory or nothing in its place.
    void init() { v_ = std::make_unique<VentanaDePrueba>(VentanaDePrueba::SinAbrir{}); }
    // Destroys the window and its fixture before the next row starts, so no list, message or file
    // watch carries over.
    void cleanup() { v_.reset(); }

    void posicionCentrada_data();
    void posicionCentrada();
    void centradaEnLaPantallaPrincipal();
    void ventana();
    void controles_data();
    void controles();
    void ordenDeTabulacionYTeclasDeAcceso();
    void lista();
    void seleccionOcultaSinFoco();
    void menuContextual();
    void cargaAlArrancar_data();
    void cargaAlArrancar();
    void primerArranqueSinFichero();
    void nadaSeEscribeAlCerrar();
    void errorAlCargarSeInformaYLaVentanaAbre();
    void errorEnUnManejadorSeInforma();
    void textoDelTipoSobreviveALosCambiosDeLaLista();
    void marcarEntrada();
    void teclasTecleadasLleganAlManejador();
    void textosDelFicheroIntactos();
    void enterPulsaElBoton_data();
    void enterPulsaElBoton();
    void cierreAplazadoMientrasEsperaUnaBusqueda();
    void controlQCierra_data();
    void controlQCierra();
    void cambioDeFueraSeRecarga_data();
    void cambioDeFueraSeRecarga();
    void ficheroIlegibleSeInformaUnaVez();
    void recomprobacionConCambioDeFuera();

private:
    // The window over the test's directory as it stands, not yet shown.
    TForm1& Abrir() {
        // The reference returned stays valid only while v_->f holds the window: until cleanup(),
        // or until a test resets it by hand.
        v_->Abrir(false);
        return *v_->f;
    }

    // Owns the window through its member `f`, together with the collected messages and the
    // resolver that tests give prepared answers to.
    std::unique_ptr<VentanaDePrueba> v_;
};

// Position is half the screen minus half the window, each half in whole numbers. For 1024x768 and
// 439x402 that is 512 - 219 = 293 and 384 - 201 = 183.
void PruebaVentanaPrincipal::posicionCentrada_data() {
    QTest::addColumn<QSize>("pantalla");
    QTest::addColumn<QSize>("exterior");
    QTest::addColumn<QPoint>("esperada");
    QTest::newRow("1024x768") << QSize(1024, 768) << QSize(439, 402) << QPoint(293, 183);
    // Each half drops its remainder before the subtraction.
    QTest::newRow("impares") << QSize(1023, 767) << QSize(439, 403) << QPoint(511 - 219, 383 - 201);
    // A window wider than the screen gets a negative left edge, 400 - 500 = -100, and is not
    // pushed back to 0. The height still fits, giving 300 - 201 = 99.
    QTest::newRow("mayor que la pantalla") << QSize(800, 600) << QSize(1001, 402) << QPoint(400 - 500, 300 - 201);
}

void PruebaVentanaPrincipal::posicionCentrada() {
    QFETCH(QSize, pantalla);
    QFETCH(QSize, exterior);
    QFETCH(QPoint, esperada);
    // The calculation takes plain sizes, so these cases need neither a window nor a screen of the
    // given size.
    QCOMPARE(CentradoEnPantalla::PosicionCentrada(pantalla, exterior), esperada);
}

void PruebaVentanaPrincipal::centradaEnLaPantallaPrincipal() {
    TForm1& f = Abrir();
    const QRect pantalla = QGuiApplication::primaryScreen()->geometry();
    // Worked out again at each call, because the outer size can change when the window is shown
    // and gets its frame. The screen's own corner is added since PosicionCentrada counts from 0,0
    // and the primary screen need not start there.
    const auto esperada = [&] {
        return pantalla.topLeft() + CentradoEnPantalla::PosicionCentrada(pantalla.size(), f.frameGeometry().size());
    };
    QCOMPARE(f.frameGeometry().topLeft(), esperada());
    QVERIFY(v_->Mostrar());
    // A window manager may place and frame the window some time after it is shown, so this
    // comparison retries where the one before showing does not.
    QTRY_COMPARE(f.frameGeometry().topLeft(), esperada());
}

void PruebaVentanaPrincipal::ventana() {
    TForm1& f = Abrir();
    QCOMPARE(f.objectName(), QStringLiteral("Form1"));
    QCOMPARE(f.windowTitle(), QStringLiteral("Tolvena v1.2"));
    // Equal current, minimum and maximum sizes are what make the window impossible to resize; the
    // fixed control positions in controles_data() depend on it.
    QCOMPARE(f.size(), QSize(433, 375));
    QCOMPARE(f.minimumSize(), QSize(433, 375));
    QCOMPARE(f.maximumSize(), QSize(433, 375));
    QVERIFY(f.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(f.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!f.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!f.windowIcon().isNull());
    QVERIFY(f.toolTip().isEmpty());

    // The font family is only asked for where it is installed. Elsewhere Qt substitutes another,
    // so the point size is the part that can still be checked.
    if (QFontDatabase::families().contains(QStringLiteral("MS Sans Serif")))
        QCOMPARE(f.font().family(), QStringLiteral("MS Sans Serif"));
    else
        QCOMPARE(f.font().pointSize(), 8);
    // Qt can give some widget classes a font of their own, which would not follow the window's.
    // Going through all descendants catches a control that was missed, including the inner parts
    // of combo boxes and the list.
    for (QWidget* w : f.findChildren<QWidget*>())
        QVERIFY2(w->font() == f.font(), w->metaObject()->className());

    QVERIFY(v_->Mostrar());
    // The first field in the tab order has the focus once the window is shown, so a user can type
    // a server name at once.
    QCOMPARE(QApplication::focusWidget(), Hijo<QLineEdit>(f, "editNombreServidor"));

    f.TituloEstado(QStringLiteral("Conectando con srv1 ..."));
    QCOMPARE(f.windowTitle(), QStringLiteral("Tolvena v1.1  (Conectando con srv1 ...)"));
    f.TituloEnReposo();
    QCOMPARE(f.windowTitle(), QStringLiteral("Tolvena v1.1"));
}

void PruebaVentanaPrincipal::controles_data() {
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("padre");
    QTest::addColumn<QRect>("zona");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("activo");
    QTest::addColumn<QString>("ayuda");
    // Most controls are enabled and have no tooltip, so those two columns have defaults. The texts
    // go through fromUtf8 because several contain accented letters.
    const auto fila = [](const char* nombre, const char* padre, QRect zona, const char* texto, bool activo = true,
                         const char* ayuda = "") {
        QTest::newRow(nombre) << QString::fromUtf8(nombre) << QString::fromUtf8(padre) << zona
                              << QString::fromUtf8(texto) << activo << QString::fromUtf8(ayuda);
    };
    // Positions are relative to the parent named in the second column. lblServidor at 10,21 inside
    // GroupBox1 at 8,8 therefore appears at 18,29 in the window.
    fila("Bevel1", "Form1", {0, 0, 433, 375}, "");
    fila("Bevel2", "Form1", {8, 72, 417, 294}, "");
    fila("GroupBox1", "Form1", {8, 8, 417, 49}, "Añadir entrada:");
    fila("lblServidor", "GroupBox1", {10, 21, 41, 17}, "Servidor:");
    fila("editNombreServidor", "GroupBox1", {56, 18, 193, 21}, "");
    fila("ComboBoxTipo", "GroupBox1", {256, 18, 97, 21}, "Escoja Tipo...", true,
         "Escriba, o seleccione de la lista, un Tipo para el Servidor...");
    fila("btnAnadir", "GroupBox1", {360, 16, 49, 25}, "&Añadir", true, "Buscar el Servidor, y añadirlo a la lista");
    fila("ListView", "Form1", {16, 80, 401, 225}, "");
    fila("GroupBox2", "Form1", {16, 312, 401, 46}, "Buscar:");
    fila("ComboBoxBuscar", "GroupBox2", {8, 16, 65, 21}, "Servidor");
    fila("EditBuscar", "GroupBox2", {80, 16, 169, 21}, "");
    fila("btnBuscar", "GroupBox2", {256, 14, 65, 25}, "&Buscar", true, "Buscar la primera coincidencia en la lista");
    // The one control that starts disabled: there is no match to continue from until a search has
    // found one.
    fila("btnSiguiente", "GroupBox2", {328, 13, 65, 25}, "&Siguiente", false,
         "Buscar la siguiente coincidencia en la lista");
}

void PruebaVentanaPrincipal::controles() {
    QFETCH(QString, nombre);
    QFETCH(QString, padre);
    QFETCH(QRect, zona);
    QFETCH(QString, texto);
    QFETCH(bool, activo);
    QFETCH(QString, ayuda);

    TForm1& f = Abrir();
    // findChild searches all levels, so the parent is compared separately; a control moved out of
    // its group box would otherwise still be found.
    auto* w = f.findChild<QWidget*>(nombre);
    QVERIFY(w != nullptr);
    QCOMPARE(w->parentWidget()->objectName(), padre);
    QCOMPARE(w->geometry(), zona);
    QCOMPARE(w->isEnabled(), activo);
    QCOMPARE(w->toolTip(), ayuda);

    // Stays empty for widgets that have no text of their own, such as the bevels and the list,
    // whose rows expect an empty text.
    QString visto;
    if (auto* l = qobject_cast<QLabel*>(w))
        visto = l->text();
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        visto = e->text();
    else if (auto* c = qobject_cast<QComboBox*>(w))
        visto = c->currentText();
    else if (auto* b = qobject_cast<QPushButton*>(w))
        visto = b->text();
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        visto = g->title();
    QCOMPARE(visto, texto);
}

void PruebaVentanaPrincipal::ordenDeTabulacionYTeclasDeAcceso() {
    TForm1& f = Abrir();
    const QList<QWidget*> esperado = {Hijo<QLineEdit>(f, "editNombreServidor"), Hijo<QComboBox>(f, "ComboBoxTipo"),
                                      Hijo<QPushButton>(f, "btnAnadir"),        Hijo<VistaLista>(f, "ListView"),
                                      Hijo<QComboBox>(f, "ComboBoxBuscar"),     Hijo<QLineEdit>(f, "EditBuscar"),
                                      Hijo<QPushButton>(f, "btnBuscar"),        Hijo<QPushButton>(f, "btnSiguiente")};
    QList<QWidget*> visto;
    QWidget* w = Hijo<QLineEdit>(f, "editNombreServidor");
    // The focus chain is a ring that also holds widgets outside the expected list, such as labels
    // and the inner parts of combo boxes. The loop goes round once from the name field and keeps
    // only the expected ones; testing the condition at the end is needed because start and end are
    // the same widget.
    do {
        if (esperado.contains(w))
            visto << w;
        w = w->nextInFocusChain();
    } while (w != Hijo<QLineEdit>(f, "editNombreServidor"));
    QCOMPARE(visto, esperado);
    QVERIFY(!Hijo<VistaLista>(f, "ListView")->tabKeyNavigation()); // Tab leaves the list instead of walking its cells

    // These shortcuts come from the ampersand in each button's text, so changing a caption such as
    // "&Añadir" can change or lose the key.
    QCOMPARE(Hijo<QPushButton>(f, "btnAnadir")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_A));
    QCOMPARE(Hijo<QPushButton>(f, "btnBuscar")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_B));
    QCOMPARE(Hijo<QPushButton>(f, "btnSiguiente")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_S));

    QVERIFY(v_->Mostrar());
    QSignalSpy buscar(Hijo<QPushButton>(f, "btnBuscar"), &QPushButton::clicked);
    QSignalSpy siguiente(Hijo<QPushButton>(f, "btnSiguiente"), &QPushButton::clicked);
    // Sent to the list so the keys are shown to work with the focus away from the buttons. Alt+S
    // goes first: by the time the click from Alt+B has arrived, a wrong click from Alt+S would
    // have had its chance to show.
    QTest::keyClick(Hijo<VistaLista>(f, "ListView"), Qt::Key_S, Qt::AltModifier); // disabled: nothing
    QTest::keyClick(Hijo<VistaLista>(f, "ListView"), Qt::Key_B, Qt::AltModifier);
    QTRY_COMPARE(buscar.count(), 1); // an access key clicks after a short press animation
    QCOMPARE(siguiente.count(), 0);
}

void PruebaVentanaPrincipal::lista() {
    EscribirBytes(NombreFicheroDatos, FicheroDe(2));
    TForm1& f = Abrir();
    QTableView* v = Hijo<VistaLista>(f, "ListView");
    QCOMPARE(v->model(), &f.Lista());
    QVERIFY(v->verticalHeader()->isHidden());
    QVERIFY(v->showGrid());
    QCOMPARE(v->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(v->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(v->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(v->horizontalHeader()->sectionsClickable());

    const QStringList titulos = {"Orden", "Dirección IP", "Servidor", "Tipo"};
    // The widths add up to 397 in a view 401 wide, so all columns fit without a horizontal scroll
    // bar. The first column is zero wide yet not hidden: the loop checks both, as they are
    // different states in Qt.
    const QList<int> anchos = {0, 100, 190, 107};
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(v->model()->headerData(c, Qt::Horizontal).toString(), titulos[c]);
        QCOMPARE(v->columnWidth(c), anchos[c]);
        QVERIFY(!v->isColumnHidden(c));
        // The role holds horizontal and vertical flags together; the mask below drops the vertical
        // part, so only left or centre is compared.
        const auto alineacion = Qt::Alignment(v->model()->index(0, c).data(Qt::TextAlignmentRole).toInt());
        QCOMPARE(alineacion & Qt::AlignHorizontal_Mask, c == 1 ? Qt::AlignHCenter : Qt::AlignLeft);
    }
    // FicheroDe wrote srv00 last, so finding it in row 0 shows that loading sorted the entries.
    QCOMPARE(v->model()->index(0, 2).data().toString(), QStringLiteral("srv00"));
    QCOMPARE(v->model()->index(0, 1).data().toString(), QStringLiteral("10.0.0.1"));
}

// Selected rows paint in the highlight colour only while the list has the focus.
void PruebaVentanaPrincipal::seleccionOcultaSinFoco() {
    // Empty types leave the last column without text, which gives a clean spot to read the
    // background colour from.
    EscribirBytes(NombreFicheroDatos, FicheroDe(3, ""));
    TForm1& f = Abrir();
    QVERIFY(v_->Mostrar());
    f.MarcarEntrada(1);
    QTableView* v = Hijo<VistaLista>(f, "ListView");
    // Inside the empty "Tipo" cell of the selected row, clear of text and grid.
    const QRect celda = v->visualRect(v->model()->index(1, 3));
    const QPoint punto = celda.center();
    // Paints the viewport afresh at each call, so every check sees the current focus and selection
    // state.
    const auto color = [&] { return v->viewport()->grab().toImage().pixelColor(punto); };

    QVERIFY(v->hasFocus());
    QCOMPARE(color(), v->palette().color(QPalette::Active, QPalette::Highlight));
    // The pop-up menu takes the keyboard for a while, but the row it acts on stays marked.
    QTest::mouseClick(v->viewport(), Qt::RightButton, {}, punto);
    QTRY_VERIFY(Hijo<QMenu>(f, "PopupMenuListView")->isVisible());
    // Only says that the mark is still there. The exact shade is left open, since the list may
    // paint as active or inactive while the menu is up.
    QVERIFY(color() != v->palette().color(QPalette::Inactive, QPalette::Base));
    Hijo<QMenu>(f, "PopupMenuListView")->hide();
    Hijo<QLineEdit>(f, "editNombreServidor")->setFocus();
    // The menu must be hidden and the focus moved before the colour is read again; otherwise the
    // row could still be painted for the menu and look selected.
    QTRY_VERIFY(!v->hasFocus());
    QCOMPARE(color(), v->palette().color(QPalette::Inactive, QPalette::Base));
    QCOMPARE(f.EntradaSeleccionada(), 1); // hidden, not lost
}

void PruebaVentanaPrincipal::menuContextual() {
    TForm1& f = Abrir();
    const QList<QAction*> acciones = Hijo<QMenu>(f, "PopupMenuListView")->actions();
    // This list and `textos` run in parallel, one position per action, and the separators hold a
    // place in both. A new menu item needs an entry at the same index in each.
    const QStringList nombres = {
        "Explorar",       "N3", "Eliminar", "N2",       "CopiarIP", "CopiarNombre", "N1",     "ComprobarEste",
        "ComprobarTodos", "N4", "Importar", "Exportar", "N5",       "Deshacer",     "Rehacer"};
    const QStringList textos = {"&Explorar",
                                "",
                                "&Quitar de la lista",
                                "",
                                "Copiar &IP",
                                "Copiar &Nombre",
                                "",
                                "&Comprobar Este",
                                "Comprobar &Todos",
                                "",
                                "I&mportar lista...",
                                "E&xportar lista...",
                                "",
                                "&Deshacer",
                                "&Rehacer"};
    QCOMPARE(acciones.size(), nombres.size());
    for (int i = 0; i < acciones.size(); ++i) {
        QCOMPARE(acciones[i]->objectName(), nombres[i]);
        // Separators are recognised by a name of two characters starting with N, such as N3.
        // CopiarNombre starts with C and the remaining names are longer, so no command is taken
        // for a separator.
        QCOMPARE(acciones[i]->isSeparator(), nombres[i].startsWith('N') && nombres[i].size() == 2);
        if (!acciones[i]->isSeparator())
            QCOMPARE(acciones[i]->text(), textos[i]);
        // Undo and redo have nothing to do yet, and keys of their own.
        const bool historial =
            acciones[i] == Hijo<QAction>(f, "Deshacer") || acciones[i] == Hijo<QAction>(f, "Rehacer");
        // With an empty list all commands except undo and redo are still enabled, so the other
        // handlers must cope with having no entry to act on.
        QCOMPARE(acciones[i]->isEnabled(), !historial);
        QCOMPARE(acciones[i]->shortcut().isEmpty(), !historial);
    }
    QCOMPARE(Hijo<QAction>(f, "Deshacer")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(Hijo<QAction>(f, "Rehacer")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    const QList<QAction*> conPuntero = {Hijo<QAction>(f, "Explorar"),      Hijo<QAction>(f, "Eliminar"),
                                        Hijo<QAction>(f, "CopiarIP"),      Hijo<QAction>(f, "CopiarNombre"),
                                        Hijo<QAction>(f, "ComprobarEste"), Hijo<QAction>(f, "ComprobarTodos"),
                                        Hijo<QAction>(f, "Importar"),      Hijo<QAction>(f, "Exportar"),
                                        Hijo<QAction>(f, "Deshacer"),      Hijo<QAction>(f, "Rehacer")};
    // Looking each name up from the window must give the same object, which would fail if another
    // action with that name came first in the search.
    for (QAction* a : conPuntero)
        QCOMPARE(f.findChild<QAction*>(a->objectName()), a);
    QCOMPARE(Hijo<QMenu>(f, "PopupMenuListView")->font(), f.font());
}

void PruebaVentanaPrincipal::cargaAlArrancar_data() {
    QTest::addColumn<int>("cuenta");
    QTest::addColumn<int>("anchoTipo");
    QTest::newRow("12") << 12 << 107;
    // One row more than fits takes 16 off the type column, 107 - 91, and that is the room given to
    // the vertical scroll bar.
    QTest::newRow("13") << 13 << 91;
}

void PruebaVentanaPrincipal::cargaAlArrancar() {
    QFETCH(int, cuenta);
    QFETCH(int, anchoTipo);
    EscribirBytes(NombreFicheroDatos, FicheroDe(cuenta));
    // Kept to compare at the end. As the file is in reverse order, even a save of the same entries
    // would change its bytes.
    const QByteArray antes = LeerBytes(NombreFicheroDatos);
    TForm1& f = Abrir();
    QCOMPARE(f.Lista().Cuenta(), cuenta);
    QList<QByteArray> esperados;
    for (int i = 0; i < cuenta; ++i)
        esperados << QByteArray("srv") + QByteArray::number(i).rightJustified(2, '0');
    QCOMPARE(Nombres(f.Lista()), esperados); // the file held them in reverse
    QCOMPARE(f.Lista().ModoOrden(), Orden::PorNombre);
    QCOMPARE(Hijo<VistaLista>(f, "ListView")->columnWidth(3), anchoTipo);
    QCOMPARE(Hijo<VistaLista>(f, "ListView")->columnWidth(0), 0);
    QCOMPARE(Hijo<VistaLista>(f, "ListView")->columnWidth(1), 100);
    QCOMPARE(Hijo<VistaLista>(f, "ListView")->columnWidth(2), 190);
    // Twelve rows fit; the thirteenth brings the vertical scroll bar, which the narrower "Tipo"
    // makes room for, so no horizontal one comes.
    QVERIFY(v_->Mostrar());
    QCOMPARE(Hijo<VistaLista>(f, "ListView")->verticalScrollBar()->isVisible(), cuenta > 12);
    QVERIFY(!Hijo<VistaLista>(f, "ListView")->horizontalScrollBar()->isVisible());
    // All the entries share the type "Web", so the box lists it once however many rows there are.
    QCOMPARE(Hijo<QComboBox>(f, "ComboBoxTipo")->count(), 1);
    QCOMPARE(Hijo<QComboBox>(f, "ComboBoxTipo")->currentText(), QStringLiteral("Escoja Tipo..."));
    // An index of -1 means the prompt is free text and not a chosen item. Qt makes the first item
    // added to an empty combo box the current one, which would replace the prompt with "Web".
    QCOMPARE(Hijo<QComboBox>(f, "ComboBoxTipo")->currentIndex(), -1);
    QCOMPARE(f.Coincidencia(), std::nullopt);
    QVERIFY(!Hijo<QPushButton>(f, "btnSiguiente")->isEnabled());
    QCOMPARE(LeerBytes(NombreFicheroDatos), antes); // loading writes nothing
    QVERIFY(v_->mensajes.mensajes.empty());
}

void PruebaVentanaPrincipal::primerArranqueSinFichero() {
    QVERIFY(!QFileInfo::exists(NombreFicheroDatos));
    TForm1& f = Abrir();
    QCOMPARE(f.Lista().Cuenta(), 0);
    QCOMPARE(Hijo<QComboBox>(f, "ComboBoxTipo")->count(), 0);
    QCOMPARE(Hijo<QComboBox>(f, "ComboBoxTipo")->currentText(), QStringLiteral("Escoja Tipo..."));
    QVERIFY(!Hijo<QPushButton>(f, "btnSiguiente")->isEnabled());
    QCOMPARE(Hijo<VistaLista>(f, "ListView")->columnWidth(3), 107);
    const QFileInfo fichero(NombreFicheroDatos);
    // A first start leaves an empty file behind and reports nothing, so a missing file is not an
    // error here.
    QVERIFY(fichero.isFile());
    QCOMPARE(fichero.size(), 0);
    QVERIFY(v_->mensajes.mensajes.empty());
}

void PruebaVentanaPrincipal::nadaSeEscribeAlCerrar() {
    EscribirBytes(NombreFicheroDatos, FicheroDe(4));
    const QByteArray antes = LeerBytes(NombreFicheroDatos);
    {
        TForm1& f = Abrir();
        QVERIFY(v_->Mostrar());
        QVERIFY(f.close());
        QVERIFY(!f.isVisible());
        // Destroying the window inside the block covers saves made by a destructor as well as by
        // the close itself. `f` must not be used after this.
        v_->f.reset();
    }
    QCOMPARE(LeerBytes(NombreFicheroDatos), antes); // still in the file's own (reverse) order
    // The directory listing also shows that no temporary or settings file was left beside the data
    // file.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{NombreFicheroDatos});
}

void PruebaVentanaPrincipal::errorAlCargarSeInformaYLaVentanaAbre() {
    // Opening a directory as a file fails for any user, root included, so this needs no change of
    // permissions.
    QVERIFY(QDir().mkdir(NombreFicheroDatos)); // a directory where the file should be
    TForm1& f = Abrir();
    // The window has not been shown yet: the report was made during opening, with the window
    // already available as its owner.
    QCOMPARE(v_->mensajes.mensajes.size(), size_t(1));
    const Dialogos::Mensaje& m = v_->mensajes.mensajes.front();
    QCOMPARE(m.dueno, &f);
    QCOMPARE(m.titulo, QStringLiteral("Tolvena"));
    QCOMPARE(m.icono, Dialogos::Icono::Error);
    QCOMPARE(m.texto, ConFichero(QStringLiteral("File access denied."), NombreFicheroDatos));

    QVERIFY(v_->Mostrar());
    QCOMPARE(f.Lista().Cuenta(), 0);
    QCOMPARE(f.windowTitle(), QStringLiteral("Tolvena v1.2"));
    f.Lista().InsertarEntrada("srv1", "10.0.0.1", "Web"); // the window works on
    QCOMPARE(f.Lista().Cuenta(), 1);
}

// A handler that throws (a save that fails from a header click) gets the default error report.
void PruebaVentanaPrincipal::errorEnUnManejadorSeInforma() {
    EscribirBytes(NombreFicheroDatos, FicheroDe(3));
    TForm1& f = Abrir();
    QVERIFY(v_->Mostrar());
    // The list is in memory by now, so only the save that follows the sort can fail. The directory
    // keeps the program from simply creating the file anew.
    QVERIFY(QFile::remove(NombreFicheroDatos));
    QVERIFY(QDir().mkdir(NombreFicheroDatos));

    QHeaderView* cabecera = Hijo<VistaLista>(f, "ListView")->horizontalHeader();
    // Section 0 is zero wide, so section 1, the address column, starts at the left edge. Twenty
    // pixels in, the click lands on the title and clear of the borders that resize columns.
    const QPoint titulo(cabecera->sectionViewportPosition(1) + 20, cabecera->height() / 2);
    QTest::mouseClick(cabecera->viewport(), Qt::LeftButton, {}, titulo);
    QCOMPARE(v_->mensajes.mensajes.size(), size_t(1));
    QCOMPARE(v_->mensajes.mensajes.front().dueno, &f);
    QCOMPARE(v_->mensajes.mensajes.front().titulo, QStringLiteral("Tolvena"));
    QCOMPARE(v_->mensajes.mensajes.front().icono, Dialogos::Icono::Error);
    QCOMPARE(v_->mensajes.mensajes.front().texto,
             ConFichero(QStringLiteral("File access denied."), NombreFicheroDatos));
    QCOMPARE(f.Lista().Cuenta(), 3); // the program goes on with its list
}

// The type box keeps the user's text while the type list gains, loses and rebuilds items.
void PruebaVentanaPrincipal::textoDelTipoSobreviveALosCambiosDeLaLista() {
    TForm1& f = Abrir();
    QComboBox* tipo = Hijo<QComboBox>(f, "ComboBoxTipo");
    f.Lista().InsertarEntrada("srv1", "10.0.0.1", "Web"); // first item into an empty box
    QCOMPARE(tipo->currentText(), QStringLiteral("Escoja Tipo..."));
    QCOMPARE(tipo->currentIndex(), -1);
    // Saving is used here for its effect on the type list, not for the file. The box must go
    // through the list being emptied without losing its text.
    f.Doc().GuardarDatos(); // empties and rebuilds the type list
    QCOMPARE(tipo->currentText(), QStringLiteral("Escoja Tipo..."));
    QCOMPARE(tipo->count(), 1);

    tipo->setEditText(QStringLiteral("Cor"));
    // The cursor is put in the middle on purpose: setting the same text again would keep the
    // characters but move the cursor to the end, and the check further down would notice.
    tipo->lineEdit()->setCursorPosition(1);
    f.Lista().InsertarEntrada("srv2", "10.0.0.2", "Base");
    f.Lista().Vaciar();
    f.Doc().GuardarDatos(); // an empty list: no types at all
    QCOMPARE(tipo->count(), 0);
    f.Lista().Vaciar();
    // Reads back the empty file just saved, so the text has now been through an insert, an empty
    // rebuild and a load.
    f.Doc().CargarDatos();
    QCOMPARE(tipo->currentText(), QStringLiteral("Cor"));
    QCOMPARE(tipo->lineEdit()->cursorPosition(), 1);

    // A type picked from the list stays shown across a rebuild.
    f.Lista().InsertarEntrada("srv3", "10.0.0.3", "Correo");
    // Unlike the cases above, the shown text now belongs to an item. That item is removed and
    // added again by the save, and the text must not fall back to empty or to the prompt.
    tipo->setCurrentIndex(tipo->findText(QStringLiteral("Correo")));
    f.Doc().GuardarDatos();
    QCOMPARE(tipo->currentText(), QStringLiteral("Correo"));
}

void PruebaVentanaPrincipal::marcarEntrada() {
    EscribirBytes(NombreFicheroDatos, FicheroDe(40));
    TForm1& f = Abrir();
    QVERIFY(v_->Mostrar());
    QTableView* v = Hijo<VistaLista>(f, "ListView");
    // A row counts as visible when any part of it lies within the viewport. The rectangle of a row
    // scrolled off the top has a negative bottom, and one below the edge starts at or past the
    // viewport's height.
    const auto visible = [v](int fila) {
        const QRect r = v->visualRect(v->model()->index(fila, 2));
        return r.bottom() >= 0 && r.top() < v->viewport()->height();
    };

    // About twelve rows fit, so row 30 needs scrolling down, and row 2 afterwards needs scrolling
    // back up.
    f.MarcarEntrada(30);
    QVERIFY(v->hasFocus());
    QVERIFY(visible(30));
    QCOMPARE(f.EntradaSeleccionada(), 30);
    QCOMPARE(v->currentIndex().row(), 30);
    QCOMPARE(v->selectionModel()->selectedRows().size(), 1);

    f.MarcarEntrada(2);
    QVERIFY(visible(2));
    QCOMPARE(f.EntradaSeleccionada(), 2);
    QCOMPARE(v->selectionModel()->selectedRows().size(), 1);

    // The row cut by the bottom edge counts as shown: no scrolling for it. Rows fill the list
    // exactly, so a column the user widened brings the horizontal scroll bar that cuts one.
    v->setColumnWidth(2, 400);
    QTRY_VERIFY(v->horizontalScrollBar()->isVisible());
    int partida = -1;
    for (int i = 0; i < 40 && partida < 0; ++i) {
        const QRect r = v->visualRect(v->model()->index(i, 2));
        // Finds the row that starts inside the viewport and ends beyond it. The last visible pixel
        // line is height - 1, so a bottom equal to the height is already cut.
        if (r.top() < v->viewport()->height() && r.bottom() >= v->viewport()->height())
            partida = i;
    }
    if (partida < 0)
        QSKIP("no row is cut by the bottom edge at this font size");
    // Read after the horizontal bar has appeared, since the smaller viewport is what the row is
    // measured against.
    const int desplazamiento = v->verticalScrollBar()->value();
    f.MarcarEntrada(partida);
    QCOMPARE(v->verticalScrollBar()->value(), desplazamiento);
    QCOMPARE(f.EntradaSeleccionada(), partida);
}

// Characters typed into the name and search fields reach their key-press handlers, Enter as 13;
// Enter in the type box does nothing.
void PruebaVentanaPrincipal::teclasTecleadasLleganAlManejador() {
    TForm1& f = Abrir();
    QVERIFY(v_->Mostrar());
    QTest::keyClick(Hijo<QComboBox>(f, "ComboBoxTipo"), Qt::Key_Return);
    // An editable combo box can add the typed text as an item on Enter; a count of 0 shows that
    // this one does not.
    QCOMPARE(Hijo<QComboBox>(f, "ComboBoxTipo")->count(), 0);
    QCOMPARE(Hijo<QComboBox>(f, "ComboBoxTipo")->currentText(), QStringLiteral("Escoja Tipo..."));
    QVERIFY(v_->mensajes.mensajes.empty());
    QTest::keyClick(Hijo<QLineEdit>(f, "editNombreServidor"), Qt::Key_Enter); // an empty name: refused
    QCOMPARE(v_->mensajes.mensajes.size(), size_t(1));
    QCOMPARE(v_->mensajes.mensajes.front().texto, QStringLiteral("Introduzca el nombre de un Servidor"));
    // Emptied so that the next check for exactly one message counts only the one from the search
    // field.
    v_->mensajes.mensajes.clear();

    Hijo<QLineEdit>(f, "EditBuscar")->setFocus();
    // No search has been made, so the button is enabled by hand. Seeing it disabled again is how
    // the test knows that the search field's key handler ran, here and in the steps below.
    Hijo<QPushButton>(f, "btnSiguiente")->setEnabled(true);
    QTest::keyClick(Hijo<QLineEdit>(f, "EditBuscar"), Qt::Key_Return); // an empty search: refused
    QVERIFY(!Hijo<QPushButton>(f, "btnSiguiente")->isEnabled());
    QCOMPARE(v_->mensajes.mensajes.size(), size_t(1));
    QCOMPARE(v_->mensajes.mensajes.front().texto, QStringLiteral("Búsqueda no válida"));

    Hijo<QPushButton>(f, "btnSiguiente")->setEnabled(true);
    QTest::keyClick(Hijo<QLineEdit>(f, "EditBuscar"), Qt::Key_Tab); // types nothing
    QVERIFY(Hijo<QPushButton>(f, "btnSiguiente")->isEnabled());
    // Tab moved the focus on to the next control, so it is put back before more keys are sent.
    Hijo<QLineEdit>(f, "EditBuscar")->setFocus();
    QTest::keyClick(Hijo<QLineEdit>(f, "EditBuscar"), Qt::Key_X);
    QVERIFY(!Hijo<QPushButton>(f, "btnSiguiente")->isEnabled());
    QCOMPARE(Hijo<QLineEdit>(f, "EditBuscar")->text(), QStringLiteral("x")); // the field still takes the key

    Hijo<QPushButton>(f, "btnSiguiente")->setEnabled(true);
    QTest::keyClick(Hijo<QLineEdit>(f, "EditBuscar"), Qt::Key_Home);
    QTest::keyClick(Hijo<QLineEdit>(f, "EditBuscar"), Qt::Key_Delete); // edits, but types no character
    QCOMPARE(Hijo<QLineEdit>(f, "EditBuscar")->text(), QString());
    QVERIFY(Hijo<QPushButton>(f, "btnSiguiente")->isEnabled());
    // The contrast with Delete: Backspace produces a character code, so the handler runs even
    // though there is no text to remove.
    QTest::keyClick(Hijo<QLineEdit>(f, "EditBuscar"), Qt::Key_Backspace); // a character, even in an empty field
    QVERIFY(!Hijo<QPushButton>(f, "btnSiguiente")->isEnabled());
}

// Text the program puts in a field, such as a type read from the file, keeps every byte; so does the
// file itself when saved again.
void PruebaVentanaPrincipal::textosDelFicheroIntactos() {
    // The tab and the control character are there because an input field could drop or replace
    // them, and the final comparison is byte for byte.
    const QByteArray fichero = Fichero({{"srv\tuno", "10.0.0.1",
                                         "Web\x01"
                                         "X"}});
    EscribirBytes(NombreFicheroDatos, fichero);
    TForm1& f = Abrir();
    QVERIFY(v_->Mostrar());
    QCOMPARE(f.Lista().EntradaEn(0).nombre, QByteArray("srv\tuno"));
    Hijo<QComboBox>(f, "ComboBoxTipo")->setFocus();
    QTest::keyClick(Hijo<QComboBox>(f, "ComboBoxTipo"), Qt::Key_Down); // picks the type from the list
    QCOMPARE(Hijo<QComboBox>(f, "ComboBoxTipo")->currentText(), QStringLiteral("Web\x01X"));
    // End clears any selection left by picking the item; otherwise the typed Y could replace the
    // text instead of following it.
    QTest::keyClick(Hijo<QComboBox>(f, "ComboBoxTipo"), Qt::Key_End);
    QTest::keyClicks(Hijo<QComboBox>(f, "ComboBoxTipo"), QStringLiteral("Y"));
    QCOMPARE(Hijo<QComboBox>(f, "ComboBoxTipo")->currentText(), QStringLiteral("Web\x01XY"));
    Hijo<QComboBox>(f, "ComboBoxTipo")->setCurrentIndex(0);
    f.Doc().GuardarDatos();
    // The typed Y changed only the box. A save writes the list's entries, so the file must come
    // out exactly as it went in.
    QCOMPARE(LeerBytes(NombreFicheroDatos), fichero);
}

// Enter on the focused button clicks it, as Space does.
void PruebaVentanaPrincipal::enterPulsaElBoton_data() {
    QTest::addColumn<QString>("boton");
    QTest::addColumn<int>("tecla");
    // Three buttons by two keys give six rows, since Return and the keypad's Enter are different
    // key codes in Qt.
    for (const char* boton : {"btnAnadir", "btnBuscar", "btnSiguiente"}) {
        QTest::addRow("%s, Intro", boton) << QString::fromLatin1(boton) << int(Qt::Key_Return);
        QTest::addRow("%s, Intro del teclado numérico", boton) << QString::fromLatin1(boton) << int(Qt::Key_Enter);
    }
}

void PruebaVentanaPrincipal::enterPulsaElBoton() {
    QFETCH(QString, boton);
    QFETCH(int, tecla);
    TForm1& f = Abrir();
    QVERIFY(v_->Mostrar());
    auto* b = f.findChild<QPushButton*>(boton);
    QVERIFY(b);
    // btnSiguiente starts disabled, and a disabled button takes neither focus nor keys.
    b->setEnabled(true);
    b->setFocus();
    QSignalSpy pulsado(b, &QPushButton::clicked);
    QTest::keyClick(b, static_cast<Qt::Key>(tecla), Qt::ControlModifier); // not with a modifier
    QCOMPARE(pulsado.count(), 0);
    // The keypad's Enter arrives with the keypad modifier set. A handler that refuses modified
    // keys, as the Ctrl case requires, must not count that one. The spy adds up both presses, so a
    // total of 1 also confirms the first did nothing.
    QTest::keyClick(b, static_cast<Qt::Key>(tecla),
                    tecla == Qt::Key_Enter ? Qt::KeypadModifier : Qt::KeyboardModifiers());
    QCOMPARE(pulsado.count(), 1);
}

// Closing while a lookup waits takes effect once the wait is over.
void PruebaVentanaPrincipal::cierreAplazadoMientrasEsperaUnaBusqueda() {
    TForm1& f = Abrir();
    QVERIFY(v_->Mostrar());
    CerrarDuranteUnaConsulta(f, [&f] { f.close(); });
}

// Ctrl+Q closes the window wherever the focus is, by the window manager's path: during a lookup's
// wait too, once the wait is over. It is the window's one shortcut.
void PruebaVentanaPrincipal::controlQCierra_data() {
    QTest::addColumn<QString>("foco");
    QTest::addColumn<bool>("duranteUnaConsulta");
    QTest::newRow("en el nombre") << "editNombreServidor" << false;
    QTest::newRow("en la lista") << "ListView" << false;
    QTest::newRow("en la búsqueda") << "EditBuscar" << false;
    // The focus is the same as in the first row; only the waiting lookup differs.
    QTest::newRow("durante una consulta") << "editNombreServidor" << true;
}

void PruebaVentanaPrincipal::controlQCierra() {
    QFETCH(QString, foco);
    QFETCH(bool, duranteUnaConsulta);
    EscribirBytes(NombreFicheroDatos, FicheroDe(3));
    TForm1& f = Abrir();
    QVERIFY(v_->Mostrar());
    // A new shortcut on the window changes this count and has to be added here, which forces a
    // look at whether it clashes with Ctrl+Q.
    QCOMPARE(f.findChildren<QShortcut*>().size(), qsizetype(2)); // and Delete on the list
    QVERIFY(f.findChild<QShortcut*>(QStringLiteral("Salir")));
    auto* destino = f.findChild<QWidget*>(foco);
    QVERIFY(destino);
    destino->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), destino);
    if (!duranteUnaConsulta) {
        QTest::keyClick(destino, Qt::Key_Q, Qt::ControlModifier);
        // Without a lookup in progress the close takes effect within the key press, so no retry is
        // needed.
        QVERIFY(!f.isVisible());
        QCOMPARE(LeerBytes(NombreFicheroDatos), FicheroDe(3)); // nothing written on closing
    } else {
        CerrarDuranteUnaConsulta(f, [destino] { QTest::keyClick(destino, Qt::Key_Q, Qt::ControlModifier); });
        // The found entry was added and saved before the window went. It comes first because the
        // list is sorted by name and the dot in "srv.example" sorts before the 0 in "srv00".
        QVERIFY(LeerBytes(NombreFicheroDatos).startsWith("srv.example\r\n127.0.0.1\r\n")); // the wait was waited for
    }
}

void PruebaVentanaPrincipal::cambioDeFueraSeRecarga_data() {
    // Writing in place changes the existing file, while renaming puts a different file under the
    // same name. A watch tied to the old file would miss the second kind, so both are tried.
    QTest::addColumn<bool>("renombrando");
    QTest::newRow("en su sitio") << false;
    QTest::newRow("por renombre") << true;
}

// A change made to the file by others is loaded as at start; the sort mode, the selected entry (by
// its name) and the search state stay. The program's own saves are no such change.
void PruebaVentanaPrincipal::cambioDeFueraSeRecarga() {
    QFETCH(bool, renombrando);
    EscribirBytes(NombreFicheroDatos, FicheroDe(3));
    TForm1& f = Abrir();
    QVERIFY(v_->Mostrar());
    // Sorts by address, so that the reload has a mode other than the by-name order used at start
    // to preserve.
    v_->PulsarEncabezado(QStringLiteral("Dirección IP"));
    Hijo<QLineEdit>(f, "EditBuscar")->setText(QStringLiteral("srv01"));
    Hijo<QPushButton>(f, "btnBuscar")->click();
    const std::optional<int> pos = f.Coincidencia();
    QVERIFY(pos);
    // By address the rows are srv00 at .1, srv01 at .2 and srv02 at .3, so srv01 is row 1.
    QCOMPARE(f.EntradaSeleccionada(), 1);

    // srv01 moves to the end by address, srv00 goes, two come.
    EscribirDeFuera(Fichero({{"srv01", "10.0.0.9", "Web"},
                             {"srv02", "10.0.0.3", "Web"},
                             {"nuevo", "10.0.0.1", "Correo"},
                             {"otro", "10.0.0.2", "Web"}}),
                    renombrando);
    // By address the new rows are nuevo .1, otro .2, srv02 .3 and srv01 .9. The selection
    // therefore has to move from row 1 to row 3 to stay on srv01.
    QTRY_COMPARE(Nombres(f.Lista()), (QList<QByteArray>{"nuevo", "otro", "srv02", "srv01"}));
    QCOMPARE(f.Lista().ModoOrden(), Orden::PorIP);
    QCOMPARE(f.EntradaSeleccionada(), 3);
    QCOMPARE(f.Coincidencia(), pos);
    QVERIFY(Hijo<QPushButton>(f, "btnSiguiente")->isEnabled());
    // Web and Correo: the type list is rebuilt from the new entries, not just extended or left
    // alone.
    QCOMPARE(Hijo<QComboBox>(f, "ComboBoxTipo")->count(), 2);
    QVERIFY(v_->mensajes.mensajes.empty());

    // Own saves, by a command and by a numeric add, reload nothing.
    QSignalSpy recargas(&f.Lista(), &QAbstractItemModel::modelReset);
    // A numeric address resolves at once without the name service, so the entry is already in the
    // list when click() returns, making 4 + 1 = 5.
    Hijo<QLineEdit>(f, "editNombreServidor")->setText(QStringLiteral("10.0.0.5"));
    Hijo<QPushButton>(f, "btnAnadir")->click();
    QCOMPARE(f.Lista().Cuenta(), 5);
    v_->MirarDatos();
    QCOMPARE(recargas.count(), 0);
    QCOMPARE(f.EntradaSeleccionada(), f.Lista().PosicionDe("10.0.0.5"));

    // A file gone leaves the list; the next save writes it again.
    QVERIFY(QFile::remove(NombreFicheroDatos));
    v_->MirarDatos();
    // A missing file is not treated as an empty one: the entries in memory are the only copy left
    // and must not be dropped.
    QCOMPARE(f.Lista().Cuenta(), 5);
    QVERIFY(v_->mensajes.mensajes.empty());
}

// A file that cannot be read is reported once, and the list stays as it was.
void PruebaVentanaPrincipal::ficheroIlegibleSeInformaUnaVez() {
    // Root can read a file whatever its permissions, which would make this test meaningless. The
    // object is created first and lives to the end of the test, so all the file work below happens
    // under it.
    const ComoUsuarioCorriente usuario;
    QVERIFY(usuario.Listo());
    EscribirBytes(NombreFicheroDatos, FicheroDe(3));
    TForm1& f = Abrir();
    QVERIFY(v_->Mostrar());
    // No events are processed between this write and the change of permissions, so the program
    // first meets the new contents when they can no longer be read.
    EscribirBytes(NombreFicheroDatos, FicheroDe(5));
    QVERIFY(QFile::setPermissions(NombreFicheroDatos, QFileDevice::WriteOwner));
    QTRY_COMPARE(v_->mensajes.mensajes.size(), size_t(1));
    QCOMPARE(v_->mensajes.mensajes.front().texto,
             ConFichero(QStringLiteral("File access denied."), NombreFicheroDatos));
    QCOMPARE(v_->mensajes.mensajes.front().titulo, QStringLiteral("Tolvena"));
    v_->MirarDatos();
    // A second look at the same unreadable file adds no message; otherwise the user would get one
    // at every check.
    QCOMPARE(v_->mensajes.mensajes.size(), size_t(1));
    QCOMPARE(f.Lista().Cuenta(), 3);

    // Readable again: loaded.
    QVERIFY(QFile::setPermissions(NombreFicheroDatos, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // Restoring the permissions alone must trigger the load, as the contents have not been touched
    // since. The five entries replace the three, and no further message appears.
    QTRY_COMPARE(f.Lista().Cuenta(), 5);
    QCOMPARE(v_->mensajes.mensajes.size(), size_t(1));
}

// A type others give the entry while its re-check waits is the one saved with the found address.
void PruebaVentanaPrincipal::recomprobacionConCambioDeFuera() {
    EscribirBytes(NombreFicheroDatos, Fichero({{"alfa", "10.0.0.1", "Web"}, {"beta", "10.0.0.2", "Web"}}));
    TForm1& f = Abrir();
    QVERIFY(v_->Mostrar());
    // The answer takes 400 ms and the outside change comes at 50 ms, which leaves some 350 ms for
    // the change to be noticed and loaded while the re-check still waits.
    v_->resolvedor->Contestar("alfa", "10.1.0.1", 400);
    // The position is looked up by name instead of written as a number, so the test does not
    // depend on the sort order.
    Hijo<VistaLista>(f, "ListView")->SeleccionarEnSuSitio(f.Lista().PosicionDe("alfa"));
    QTimer::singleShot(50, &f, [] {
        EscribirDeFuera(Fichero({{"alfa", "10.0.0.1", "Router"}, {"beta", "10.0.0.2", "Web"}}), true);
    });
    // Returns only once the lookup has ended and its result is saved, so the file can be read
    // straight away.
    Hijo<QAction>(f, "ComprobarEste")->trigger();
    // The address comes from the lookup and the type from the outside change. A re-check that kept
    // a copy of the entry from before the wait would write Web here and undo the other program's
    // edit.
    QVERIFY(LeerBytes(NombreFicheroDatos).contains("alfa\r\n10.1.0.1\r\nRouter\r\n"));
}

// Widgets need a full QApplication, which this macro creates before running the tests. The include
// that follows brings in the meta-object code for the class, needed because it is declared in a
// source file and not in a header.
QTEST_MAIN(PruebaVentanaPrincipal)
#include "tst_ventanaprincipal.moc"
