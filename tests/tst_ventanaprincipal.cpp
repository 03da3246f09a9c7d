#include "app/Aplicacion.h"
#include "app/CentradoEnPantalla.h"
#include "app/TForm1.h"
#include "app/VigilanciaDatos.h"
#include "checkall/TfrmComprobarTodos.h"
#include "hostlist/Ansi.h"
#include "hostlist/DatosFichero.h"
#include "platform/TNMEcho.h"
#include "support/ApoyoPruebas.h"
#include "support/ResolvedorDePrueba.h"
#include "support/VentanaDePrueba.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTableView>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A data file of `n` entries named srv00, srv01, ... written in reverse order.
QByteArray FicheroDe(int n, const QByteArray& tipo = "Web") {
    std::vector<QByteArray> lineas;
    for (int i = n - 1; i >= 0; --i) {
        lineas.push_back(QByteArray("srv") + QByteArray::number(i).rightJustified(2, '0'));
        lineas.push_back("10.0.0." + QByteArray::number(i + 1));
        lineas.push_back(tipo);
    }
    return LineasCRLF(lineas);
}

} // namespace

class PruebaVentanaPrincipal : public QObject {
    Q_OBJECT

private slots:
    // The look the program starts with, so sizes and clipping are checked as users see them.
    void initTestCase() { Aplicacion::AplicarAspecto(); }

    void init() { v_ = std::make_unique<VentanaDePrueba>(VentanaDePrueba::SinAbrir{}); }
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
    void soloCaracteresDeWindows1252();
    void teclasTecleadasLleganAlManejador();
    void pegarGuardaUnaLinea_data();
    void pegarGuardaUnaLinea();
    void caracterDeControlTecleado_data();
    void caracterDeControlTecleado();
    void textosDelFicheroIntactos();
    void enterPulsaElBoton_data();
    void enterPulsaElBoton();
    void cierreAplazadoMientrasEsperaUnaBusqueda();
    void cambioDeFueraSeRecarga_data();
    void cambioDeFueraSeRecarga();
    void ficheroIlegibleSeInformaUnaVez();
    void cambioDuranteUnBarrido();
    void barridoParadoConCambioDeFuera();
    void recomprobacionConCambioDeFuera();

private:
    // The window over the test's directory as it stands, not yet shown.
    TForm1& Abrir() {
        v_->Abrir(false);
        return *v_->f;
    }
    // Shown and mapped, for the tests that need it on screen.
    static bool Mostrar(TForm1& f) {
        f.show();
        return QTest::qWaitForWindowExposed(&f);
    }

    std::unique_ptr<VentanaDePrueba> v_;
};

void PruebaVentanaPrincipal::posicionCentrada_data() {
    QTest::addColumn<QSize>("pantalla");
    QTest::addColumn<QSize>("exterior");
    QTest::addColumn<QPoint>("esperada");
    QTest::newRow("1024x768") << QSize(1024, 768) << QSize(439, 402) << QPoint(293, 183);
    // Each half drops its remainder before the subtraction.
    QTest::newRow("impares") << QSize(1023, 767) << QSize(439, 403) << QPoint(511 - 219, 383 - 201);
    QTest::newRow("mayor que la pantalla") << QSize(800, 600) << QSize(1001, 402) << QPoint(400 - 500, 300 - 201);
}

void PruebaVentanaPrincipal::posicionCentrada() {
    QFETCH(QSize, pantalla);
    QFETCH(QSize, exterior);
    QFETCH(QPoint, esperada);
    QCOMPARE(CentradoEnPantalla::PosicionCentrada(pantalla, exterior), esperada);
}

void PruebaVentanaPrincipal::centradaEnLaPantallaPrincipal() {
    TForm1& f = Abrir();
    const QRect pantalla = QGuiApplication::primaryScreen()->geometry();
    const auto esperada = [&] {
        return pantalla.topLeft() + CentradoEnPantalla::PosicionCentrada(pantalla.size(), f.frameGeometry().size());
    };
    QCOMPARE(f.frameGeometry().topLeft(), esperada());
    QVERIFY(Mostrar(f));
    QTRY_COMPARE(f.frameGeometry().topLeft(), esperada());
}

void PruebaVentanaPrincipal::ventana() {
    TForm1& f = Abrir();
    QCOMPARE(f.objectName(), QStringLiteral("Form1"));
    QCOMPARE(f.windowTitle(), QStringLiteral("Tolvena v1.2"));
    QCOMPARE(f.size(), QSize(433, 375));
    QCOMPARE(f.minimumSize(), QSize(433, 375));
    QCOMPARE(f.maximumSize(), QSize(433, 375));
    QVERIFY(f.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(f.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!f.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!f.windowIcon().isNull());
    QVERIFY(f.toolTip().isEmpty());

    if (QFontDatabase::families().contains(QStringLiteral("MS Sans Serif")))
        QCOMPARE(f.font().family(), QStringLiteral("MS Sans Serif"));
    else
        QCOMPARE(f.font().pointSize(), 8);
    for (QWidget* w : f.findChildren<QWidget*>())
        QVERIFY2(w->font() == f.font(), w->metaObject()->className());

    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QCOMPARE(QApplication::focusWidget(), f.editNombreServidor);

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
    const auto fila = [](const char* nombre, const char* padre, QRect zona, const char* texto, bool activo = true,
                         const char* ayuda = "") {
        QTest::newRow(nombre) << QString::fromUtf8(nombre) << QString::fromUtf8(padre) << zona
                              << QString::fromUtf8(texto) << activo << QString::fromUtf8(ayuda);
    };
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
    auto* w = f.findChild<QWidget*>(nombre);
    QVERIFY(w != nullptr);
    QCOMPARE(w->parentWidget()->objectName(), padre);
    QCOMPARE(w->geometry(), zona);
    QCOMPARE(w->isEnabled(), activo);
    QCOMPARE(w->toolTip(), ayuda);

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
    const QList<QWidget*> esperado = {f.editNombreServidor, f.ComboBoxTipo, f.btnAnadir, f.ListView,
                                      f.ComboBoxBuscar,     f.EditBuscar,   f.btnBuscar, f.btnSiguiente};
    QList<QWidget*> visto;
    QWidget* w = f.editNombreServidor;
    do {
        if (esperado.contains(w))
            visto << w;
        w = w->nextInFocusChain();
    } while (w != f.editNombreServidor);
    QCOMPARE(visto, esperado);
    QVERIFY(!f.ListView->tabKeyNavigation()); // Tab leaves the list instead of walking its cells

    QCOMPARE(f.btnAnadir->shortcut(), QKeySequence(Qt::ALT | Qt::Key_A));
    QCOMPARE(f.btnBuscar->shortcut(), QKeySequence(Qt::ALT | Qt::Key_B));
    QCOMPARE(f.btnSiguiente->shortcut(), QKeySequence(Qt::ALT | Qt::Key_S));

    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QSignalSpy buscar(f.btnBuscar, &QPushButton::clicked);
    QSignalSpy siguiente(f.btnSiguiente, &QPushButton::clicked);
    QTest::keyClick(f.ListView, Qt::Key_S, Qt::AltModifier); // disabled: nothing
    QTest::keyClick(f.ListView, Qt::Key_B, Qt::AltModifier);
    QTRY_COMPARE(buscar.count(), 1); // an access key clicks after a short press animation
    QCOMPARE(siguiente.count(), 0);
}

void PruebaVentanaPrincipal::lista() {
    EscribirBytes(NombreFicheroDatos, FicheroDe(2));
    TForm1& f = Abrir();
    QTableView* v = f.ListView;
    QCOMPARE(v->model(), &f.Lista());
    QVERIFY(v->verticalHeader()->isHidden());
    QVERIFY(v->showGrid());
    QCOMPARE(v->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(v->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(v->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(v->horizontalHeader()->sectionsClickable());

    const QStringList titulos = {"Orden", "Dirección IP", "Servidor", "Tipo"};
    const QList<int> anchos = {0, 100, 190, 107};
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(v->model()->headerData(c, Qt::Horizontal).toString(), titulos[c]);
        QCOMPARE(v->columnWidth(c), anchos[c]);
        QVERIFY(!v->isColumnHidden(c));
        const auto alineacion = Qt::Alignment(v->model()->index(0, c).data(Qt::TextAlignmentRole).toInt());
        QCOMPARE(alineacion & Qt::AlignHorizontal_Mask, c == 1 ? Qt::AlignHCenter : Qt::AlignLeft);
    }
    QCOMPARE(v->model()->index(0, 2).data().toString(), QStringLiteral("srv00"));
    QCOMPARE(v->model()->index(0, 1).data().toString(), QStringLiteral("10.0.0.1"));
}

// Selected rows paint in the highlight colour only while the list has the focus.
void PruebaVentanaPrincipal::seleccionOcultaSinFoco() {
    EscribirBytes(NombreFicheroDatos, FicheroDe(3, ""));
    TForm1& f = Abrir();
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.MarcarEntrada(1);
    QTableView* v = f.ListView;
    // Inside the empty "Tipo" cell of the selected row, clear of text and grid.
    const QRect celda = v->visualRect(v->model()->index(1, 3));
    const QPoint punto = celda.center();
    const auto color = [&] { return v->viewport()->grab().toImage().pixelColor(punto); };

    QVERIFY(v->hasFocus());
    QCOMPARE(color(), v->palette().color(QPalette::Active, QPalette::Highlight));
    // The pop-up menu takes the keyboard for a while, but the row it acts on stays marked.
    QTest::mouseClick(v->viewport(), Qt::RightButton, {}, punto);
    QTRY_VERIFY(f.PopupMenuListView->isVisible());
    QVERIFY(color() != v->palette().color(QPalette::Inactive, QPalette::Base));
    f.PopupMenuListView->hide();
    f.editNombreServidor->setFocus();
    QTRY_VERIFY(!v->hasFocus());
    QCOMPARE(color(), v->palette().color(QPalette::Inactive, QPalette::Base));
    QCOMPARE(f.EntradaSeleccionada(), 1); // hidden, not lost
}

void PruebaVentanaPrincipal::menuContextual() {
    TForm1& f = Abrir();
    const QList<QAction*> acciones = f.PopupMenuListView->actions();
    const QStringList nombres = {
        "Explorar",      "N3",           "Eliminar", "N2",      "CopiarIP", "CopiarNombre",
        "N1",            "ComprobarEste", "ComprobarTodos", "N4", "Importar", "Exportar"};
    const QStringList textos = {
        "&Explorar",       "", "&Quitar de la lista", "", "Copiar &IP", "Copiar &Nombre", "", "&Comprobar Este",
        "Comprobar &Todos", "", "I&mportar lista...", "E&xportar lista..."};
    QCOMPARE(acciones.size(), nombres.size());
    for (int i = 0; i < acciones.size(); ++i) {
        QCOMPARE(acciones[i]->objectName(), nombres[i]);
        QCOMPARE(acciones[i]->isSeparator(), nombres[i].startsWith('N') && nombres[i].size() == 2);
        if (!acciones[i]->isSeparator())
            QCOMPARE(acciones[i]->text(), textos[i]);
        QVERIFY(acciones[i]->isEnabled());
        QVERIFY(acciones[i]->shortcut().isEmpty());
    }
    const QList<QAction*> conPuntero = {f.Explorar,      f.Eliminar,       f.CopiarIP, f.CopiarNombre,
                                        f.ComprobarEste, f.ComprobarTodos, f.Importar, f.Exportar};
    for (QAction* a : conPuntero)
        QCOMPARE(f.findChild<QAction*>(a->objectName()), a);
    QCOMPARE(f.PopupMenuListView->font(), f.font());
}

void PruebaVentanaPrincipal::cargaAlArrancar_data() {
    QTest::addColumn<int>("cuenta");
    QTest::addColumn<int>("anchoTipo");
    QTest::newRow("12") << 12 << 107;
    QTest::newRow("13") << 13 << 91;
}

void PruebaVentanaPrincipal::cargaAlArrancar() {
    QFETCH(int, cuenta);
    QFETCH(int, anchoTipo);
    EscribirBytes(NombreFicheroDatos, FicheroDe(cuenta));
    const QByteArray antes = LeerBytes(NombreFicheroDatos);
    TForm1& f = Abrir();
    QCOMPARE(f.Lista().Cuenta(), cuenta);
    QList<QByteArray> esperados;
    for (int i = 0; i < cuenta; ++i)
        esperados << QByteArray("srv") + QByteArray::number(i).rightJustified(2, '0');
    QCOMPARE(Nombres(f.Lista()), esperados); // the file held them in reverse
    QCOMPARE(f.Lista().ModoOrden(), Orden::PorNombre);
    QCOMPARE(f.ListView->columnWidth(3), anchoTipo);
    QCOMPARE(f.ListView->columnWidth(0), 0);
    QCOMPARE(f.ListView->columnWidth(1), 100);
    QCOMPARE(f.ListView->columnWidth(2), 190);
    // Twelve rows fit; the thirteenth brings the vertical scroll bar, which the narrower "Tipo"
    // makes room for, so no horizontal one comes.
    QVERIFY(Mostrar(f));
    QCOMPARE(f.ListView->verticalScrollBar()->isVisible(), cuenta > 12);
    QVERIFY(!f.ListView->horizontalScrollBar()->isVisible());
    QCOMPARE(f.ComboBoxTipo->count(), 1);
    QCOMPARE(f.ComboBoxTipo->currentText(), QStringLiteral("Escoja Tipo..."));
    QCOMPARE(f.ComboBoxTipo->currentIndex(), -1);
    QCOMPARE(f.PosBusqueda(), 0);
    QVERIFY(!f.HayCoincidencia());
    QVERIFY(!f.btnSiguiente->isEnabled());
    QCOMPARE(LeerBytes(NombreFicheroDatos), antes); // loading writes nothing
    QVERIFY(v_->mensajes.mensajes.empty());
}

void PruebaVentanaPrincipal::primerArranqueSinFichero() {
    QVERIFY(!QFileInfo::exists(NombreFicheroDatos));
    TForm1& f = Abrir();
    QCOMPARE(f.Lista().Cuenta(), 0);
    QCOMPARE(f.ComboBoxTipo->count(), 0);
    QCOMPARE(f.ComboBoxTipo->currentText(), QStringLiteral("Escoja Tipo..."));
    QVERIFY(!f.btnSiguiente->isEnabled());
    QCOMPARE(f.ListView->columnWidth(3), 107);
    const QFileInfo fichero(NombreFicheroDatos);
    QVERIFY(fichero.isFile());
    QCOMPARE(fichero.size(), 0);
    QVERIFY(v_->mensajes.mensajes.empty());
}

void PruebaVentanaPrincipal::nadaSeEscribeAlCerrar() {
    EscribirBytes(NombreFicheroDatos, FicheroDe(4));
    const QByteArray antes = LeerBytes(NombreFicheroDatos);
    {
        TForm1& f = Abrir();
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QVERIFY(f.close());
        QVERIFY(!f.isVisible());
        v_->f.reset();
    }
    QCOMPARE(LeerBytes(NombreFicheroDatos), antes); // still in the file's own (reverse) order
    QCOMPARE(QDir().entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{NombreFicheroDatos});
}

void PruebaVentanaPrincipal::errorAlCargarSeInformaYLaVentanaAbre() {
    QVERIFY(QDir().mkdir(NombreFicheroDatos)); // a directory where the file should be
    TForm1& f = Abrir();
    QCOMPARE(v_->mensajes.mensajes.size(), size_t(1));
    const Dialogos::Mensaje& m = v_->mensajes.mensajes.front();
    QCOMPARE(m.dueno, &f);
    QCOMPARE(m.titulo, QStringLiteral("Tolvena"));
    QCOMPARE(m.icono, Dialogos::Icono::Error);
    QCOMPARE(m.texto, QStringLiteral("File access denied."));

    QVERIFY(Mostrar(f));
    QCOMPARE(f.Lista().Cuenta(), 0);
    QCOMPARE(f.windowTitle(), QStringLiteral("Tolvena v1.2"));
    f.InsertarEntrada("srv1", "10.0.0.1", "Web"); // the window works on
    QCOMPARE(f.Lista().Cuenta(), 1);
}

// A handler that throws (a save that fails from a header click) gets the default error report.
void PruebaVentanaPrincipal::errorEnUnManejadorSeInforma() {
    EscribirBytes(NombreFicheroDatos, FicheroDe(3));
    TForm1& f = Abrir();
    QVERIFY(Mostrar(f));
    QVERIFY(QFile::remove(NombreFicheroDatos));
    QVERIFY(QDir().mkdir(NombreFicheroDatos));

    QHeaderView* cabecera = f.ListView->horizontalHeader();
    const QPoint titulo(cabecera->sectionViewportPosition(1) + 20, cabecera->height() / 2);
    QTest::mouseClick(cabecera->viewport(), Qt::LeftButton, {}, titulo);
    QCOMPARE(v_->mensajes.mensajes.size(), size_t(1));
    QCOMPARE(v_->mensajes.mensajes.front().dueno, &f);
    QCOMPARE(v_->mensajes.mensajes.front().titulo, QStringLiteral("Tolvena"));
    QCOMPARE(v_->mensajes.mensajes.front().icono, Dialogos::Icono::Error);
    QVERIFY(v_->mensajes.mensajes.front().texto.endsWith('.'));
    QCOMPARE(f.Lista().Cuenta(), 3); // the program goes on with its list
}

// The type box keeps the user's text while the type list gains, loses and rebuilds items.
void PruebaVentanaPrincipal::textoDelTipoSobreviveALosCambiosDeLaLista() {
    TForm1& f = Abrir();
    QComboBox* tipo = f.ComboBoxTipo;
    f.InsertarEntrada("srv1", "10.0.0.1", "Web"); // first item into an empty box
    QCOMPARE(tipo->currentText(), QStringLiteral("Escoja Tipo..."));
    QCOMPARE(tipo->currentIndex(), -1);
    f.GuardarDatos(); // empties and rebuilds the type list
    QCOMPARE(tipo->currentText(), QStringLiteral("Escoja Tipo..."));
    QCOMPARE(tipo->count(), 1);

    tipo->setEditText(QStringLiteral("Cor"));
    tipo->lineEdit()->setCursorPosition(1);
    f.InsertarEntrada("srv2", "10.0.0.2", "Base");
    f.VaciarLista();
    f.GuardarDatos(); // an empty list: no types at all
    QCOMPARE(tipo->count(), 0);
    f.RecargarLista();
    QCOMPARE(tipo->currentText(), QStringLiteral("Cor"));
    QCOMPARE(tipo->lineEdit()->cursorPosition(), 1);

    // A type picked from the list stays shown across a rebuild.
    f.InsertarEntrada("srv3", "10.0.0.3", "Correo");
    tipo->setCurrentIndex(tipo->findText(QStringLiteral("Correo")));
    f.GuardarDatos();
    QCOMPARE(tipo->currentText(), QStringLiteral("Correo"));
}

void PruebaVentanaPrincipal::marcarEntrada() {
    EscribirBytes(NombreFicheroDatos, FicheroDe(40));
    TForm1& f = Abrir();
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QTableView* v = f.ListView;
    const auto visible = [v](int fila) {
        const QRect r = v->visualRect(v->model()->index(fila, 2));
        return r.bottom() >= 0 && r.top() < v->viewport()->height();
    };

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
        if (r.top() < v->viewport()->height() && r.bottom() >= v->viewport()->height())
            partida = i;
    }
    if (partida < 0)
        QSKIP("no row is cut by the bottom edge at this font size");
    const int desplazamiento = v->verticalScrollBar()->value();
    f.MarcarEntrada(partida);
    QCOMPARE(v->verticalScrollBar()->value(), desplazamiento);
    QCOMPARE(f.EntradaSeleccionada(), partida);
}

void PruebaVentanaPrincipal::soloCaracteresDeWindows1252() {
    TForm1& f = Abrir();
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.ComboBoxTipo->clearEditText();
    for (QWidget* w : {static_cast<QWidget*>(f.editNombreServidor), static_cast<QWidget*>(f.ComboBoxTipo),
                       static_cast<QWidget*>(f.EditBuscar)}) {
        w->setFocus();
        for (const QChar c : QString::fromUtf8("añΩ€ж"))
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    QCOMPARE(f.editNombreServidor->text(), QString::fromUtf8("añ€"));
    QCOMPARE(f.ComboBoxTipo->currentText(), QString::fromUtf8("añ€"));
    QCOMPARE(f.EditBuscar->text(), QString::fromUtf8("añ€"));
}

// Characters typed into the name and search fields reach their key-press handlers, Enter as 13;
// Enter in the type box does nothing.
void PruebaVentanaPrincipal::teclasTecleadasLleganAlManejador() {
    TForm1& f = Abrir();
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QTest::keyClick(f.ComboBoxTipo, Qt::Key_Return);
    QCOMPARE(f.ComboBoxTipo->count(), 0);
    QCOMPARE(f.ComboBoxTipo->currentText(), QStringLiteral("Escoja Tipo..."));
    QVERIFY(v_->mensajes.mensajes.empty());
    QTest::keyClick(f.editNombreServidor, Qt::Key_Enter); // an empty name: refused
    QCOMPARE(v_->mensajes.mensajes.size(), size_t(1));
    QCOMPARE(v_->mensajes.mensajes.front().texto, QStringLiteral("Introduzca el nombre de un Servidor"));
    v_->mensajes.mensajes.clear();

    f.EditBuscar->setFocus();
    f.btnSiguiente->setEnabled(true);
    QTest::keyClick(f.EditBuscar, Qt::Key_Return); // an empty search: refused
    QVERIFY(!f.btnSiguiente->isEnabled());
    QCOMPARE(v_->mensajes.mensajes.size(), size_t(1));
    QCOMPARE(v_->mensajes.mensajes.front().texto, QStringLiteral("Búsqueda no válida"));

    f.btnSiguiente->setEnabled(true);
    QTest::keyClick(f.EditBuscar, Qt::Key_Tab); // types nothing
    QVERIFY(f.btnSiguiente->isEnabled());
    f.EditBuscar->setFocus();
    QTest::keyClick(f.EditBuscar, Qt::Key_X);
    QVERIFY(!f.btnSiguiente->isEnabled());
    QCOMPARE(f.EditBuscar->text(), QStringLiteral("x")); // the field still takes the key

    f.btnSiguiente->setEnabled(true);
    QTest::keyClick(f.EditBuscar, Qt::Key_Home);
    QTest::keyClick(f.EditBuscar, Qt::Key_Delete); // edits, but types no character
    QCOMPARE(f.EditBuscar->text(), QString());
    QVERIFY(f.btnSiguiente->isEnabled());
    QTest::keyClick(f.EditBuscar, Qt::Key_Backspace); // a character, even in an empty field
    QVERIFY(!f.btnSiguiente->isEnabled());
}

namespace {
QLineEdit* EditDe(TForm1& f, const QString& campo) {
    return campo == QLatin1String("ComboBoxTipo") ? f.ComboBoxTipo->lineEdit() : f.findChild<QLineEdit*>(campo);
}
} // namespace

// What a paste brings keeps its text before the first line break and loses other control
// characters; the text around it stays.
void PruebaVentanaPrincipal::pegarGuardaUnaLinea_data() {
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("antes");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("pegado");
    QTest::addColumn<QString>("despues");
    QTest::addColumn<int>("cursorDespues");
    for (const char* campo : {"editNombreServidor", "ComboBoxTipo", "EditBuscar"}) {
        const QString c = QString::fromLatin1(campo);
        const auto fila = [&](const char* caso) -> QTestData& { return QTest::addRow("%s, %s", campo, caso) << c; };
        fila("CR LF") << "" << 0 << "Web\r\nX"
                      << "Web" << 3;
        fila("LF al principio") << "ab" << 1 << "\nX"
                                << "ab" << 1;
        fila("CR solo") << "" << 0 << "uno\rdos"
                        << "uno" << 3;
        fila("Ctrl-Z y tabulador") << "" << 0
                                   << "a\x1a"
                                      "b\tc\x7f"
                                   << "abc" << 3;
        fila("en medio") << "abcdef" << 3 << "X\tY\nZ"
                         << "abcXYdef" << 5;
        fila("repite lo de antes") << "ab" << 1 << "b\nb"
                                   << "abb" << 2;
    }
    // Characters the code page lacks are still refused whole.
    QTest::newRow("fuera de Windows-1252") << "EditBuscar"
                                           << "ab" << 2 << QString::fromUtf8("cΩ") << "ab" << 2;
}

void PruebaVentanaPrincipal::pegarGuardaUnaLinea() {
    QFETCH(QString, campo);
    QFETCH(QString, antes);
    QFETCH(int, cursor);
    QFETCH(QString, pegado);
    QFETCH(QString, despues);
    QFETCH(int, cursorDespues);
    TForm1& f = Abrir();
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QLineEdit* edit = EditDe(f, campo);
    QVERIFY(edit);
    QWidget* foco = campo == QLatin1String("ComboBoxTipo") ? static_cast<QWidget*>(f.ComboBoxTipo) : edit;
    foco->setFocus();
    edit->setText(antes);
    edit->setCursorPosition(cursor);
    QGuiApplication::clipboard()->setText(pegado);
    QTest::keyClick(foco, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), despues);
    QCOMPARE(edit->cursorPosition(), cursorDespues);
    // Shift+Insert and the field's own menu paste the same way.
    edit->setText(antes);
    edit->setCursorPosition(cursor);
    QTest::keyClick(foco, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(edit->text(), despues);
    edit->setText(antes);
    edit->setCursorPosition(cursor);
    bool porElMenu = false;
    QTimer::singleShot(0, edit, [&porElMenu] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        // The menu's "Paste", known by the shortcut its text shows.
        const QString atajo = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
        for (QAction* a : menu->actions())
            if (!porElMenu && a->text().endsWith(QLatin1Char('\t') + atajo)) {
                a->trigger();
                porElMenu = true;
            }
        menu->close();
    });
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &menu);
    QVERIFY(porElMenu);
    QCOMPARE(edit->text(), despues);
}

// A typed control character inserts nothing, but the field's key-press handler still gets it.
void PruebaVentanaPrincipal::caracterDeControlTecleado_data() {
    QTest::addColumn<QString>("campo");
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("modificadores");
    QTest::addColumn<QString>("texto");
    for (const char* campo : {"editNombreServidor", "ComboBoxTipo", "EditBuscar"}) {
        const QString c = QString::fromLatin1(campo);
        QTest::addRow("%s, Ctrl+Enter", campo) << c << int(Qt::Key_Return) << int(Qt::ControlModifier) << "\n";
        QTest::addRow("%s, Ctrl+J", campo) << c << int(Qt::Key_J) << int(Qt::ControlModifier) << "\n";
        QTest::addRow("%s, Ctrl+Z tecleado", campo) << c << int(Qt::Key_unknown) << 0 << "\x1a";
        QTest::addRow("%s, tabulador como texto", campo) << c << int(Qt::Key_unknown) << 0 << "\t";
    }
}

void PruebaVentanaPrincipal::caracterDeControlTecleado() {
    QFETCH(QString, campo);
    QFETCH(int, tecla);
    QFETCH(int, modificadores);
    QFETCH(QString, texto);
    TForm1& f = Abrir();
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QLineEdit* edit = EditDe(f, campo);
    QWidget* foco = campo == QLatin1String("ComboBoxTipo") ? static_cast<QWidget*>(f.ComboBoxTipo) : edit;
    foco->setFocus();
    edit->setText(QStringLiteral("ab"));
    f.btnSiguiente->setEnabled(true);
    QTest::sendKeyEvent(QTest::Click, foco, static_cast<Qt::Key>(tecla), texto,
                        static_cast<Qt::KeyboardModifiers>(modificadores));
    QCOMPARE(edit->text(), QStringLiteral("ab"));
    // The search field's handler took it as a character: the match ended.
    QCOMPARE(f.btnSiguiente->isEnabled(), campo != QLatin1String("EditBuscar"));
    QVERIFY(v_->mensajes.mensajes.empty()); // Ctrl+Enter is no Enter: nothing was added or searched

    // What an input method composes is typed text too.
    QInputMethodEvent compuesto;
    compuesto.setCommitString(QStringLiteral("c") + texto + QStringLiteral("d"));
    QApplication::sendEvent(foco, &compuesto);
    QCOMPARE(edit->text(), texto == QLatin1String("\n") ? QStringLiteral("abc") : QStringLiteral("abcd"));
}

// Text the program puts in a field, such as a type read from the file, keeps every byte; so does the
// file itself when saved again.
void PruebaVentanaPrincipal::textosDelFicheroIntactos() {
    const QByteArray fichero = Fichero({{"srv\tuno", "10.0.0.1",
                                         "Web\x01"
                                         "X"}});
    EscribirBytes(NombreFicheroDatos, fichero);
    TForm1& f = Abrir();
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QCOMPARE(f.Lista().EntradaEn(0).nombre, QByteArray("srv\tuno"));
    f.ComboBoxTipo->setFocus();
    QTest::keyClick(f.ComboBoxTipo, Qt::Key_Down); // picks the type from the list
    QCOMPARE(f.ComboBoxTipo->currentText(), QStringLiteral("Web\x01X"));
    QTest::keyClick(f.ComboBoxTipo, Qt::Key_End);
    QTest::keyClicks(f.ComboBoxTipo, QStringLiteral("Y"));
    QCOMPARE(f.ComboBoxTipo->currentText(), QStringLiteral("Web\x01XY"));
    f.ComboBoxTipo->setCurrentIndex(0);
    f.GuardarDatos();
    QCOMPARE(LeerBytes(NombreFicheroDatos), fichero);
}

// Enter on the focused button clicks it, as Space does.
void PruebaVentanaPrincipal::enterPulsaElBoton_data() {
    QTest::addColumn<QString>("boton");
    QTest::addColumn<int>("tecla");
    for (const char* boton : {"btnAnadir", "btnBuscar", "btnSiguiente"}) {
        QTest::addRow("%s, Intro", boton) << QString::fromLatin1(boton) << int(Qt::Key_Return);
        QTest::addRow("%s, Intro del teclado numérico", boton) << QString::fromLatin1(boton) << int(Qt::Key_Enter);
    }
}

void PruebaVentanaPrincipal::enterPulsaElBoton() {
    QFETCH(QString, boton);
    QFETCH(int, tecla);
    TForm1& f = Abrir();
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    auto* b = f.findChild<QPushButton*>(boton);
    QVERIFY(b);
    b->setEnabled(true);
    b->setFocus();
    QSignalSpy pulsado(b, &QPushButton::clicked);
    QTest::keyClick(b, static_cast<Qt::Key>(tecla), Qt::ControlModifier); // not with a modifier
    QCOMPARE(pulsado.count(), 0);
    QTest::keyClick(b, static_cast<Qt::Key>(tecla),
                    tecla == Qt::Key_Enter ? Qt::KeypadModifier : Qt::KeyboardModifiers());
    QCOMPARE(pulsado.count(), 1);
}

// Closing while a lookup waits takes effect once the wait is over.
void PruebaVentanaPrincipal::cierreAplazadoMientrasEsperaUnaBusqueda() {
    TForm1& f = Abrir();
    QVERIFY(Mostrar(f));
    const auto lento = std::make_shared<ResolvedorDePrueba>();
    lento->Contestar("srv.example", "127.0.0.1", 100);
    f.Echo->SetResolvedor(lento);
    f.Echo->Host = "srv.example";
    bool visibleTrasPedir = false;
    QTimer::singleShot(10, &f, [&] {
        f.close();
        visibleTrasPedir = f.isVisible();
    });
    f.Echo->ResolveRemoteHost();
    QVERIFY(visibleTrasPedir);
    QTRY_VERIFY(!f.isVisible());
}

namespace {
// Writes the data file as editors do: in place, or as a new file renamed over the old one.
void EscribirDeFuera(const QByteArray& bytes, bool renombrando) {
    if (!renombrando) {
        EscribirBytes(NombreFicheroDatos, bytes);
        return;
    }
    const QString nuevo = NombreFicheroDatos + QStringLiteral(".nuevo");
    EscribirBytes(nuevo, bytes);
    QVERIFY(std::rename(QFile::encodeName(nuevo).constData(), QFile::encodeName(NombreFicheroDatos).constData()) == 0);
}
} // namespace

void PruebaVentanaPrincipal::cambioDeFueraSeRecarga_data() {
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
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.ListViewColumnClick(ListaEntradas::ColIP);
    f.EditBuscar->setText(QStringLiteral("srv01"));
    f.btnBuscarClick();
    QVERIFY(f.HayCoincidencia());
    const int pos = f.PosBusqueda();
    QCOMPARE(f.EntradaSeleccionada(), 1);

    // srv01 moves to the end by address, srv00 goes, two come.
    EscribirDeFuera(Fichero({{"srv01", "10.0.0.9", "Web"},
                             {"srv02", "10.0.0.3", "Web"},
                             {"nuevo", "10.0.0.1", "Correo"},
                             {"otro", "10.0.0.2", "Web"}}),
                    renombrando);
    QTRY_COMPARE(Nombres(f.Lista()), (QList<QByteArray>{"nuevo", "otro", "srv02", "srv01"}));
    QCOMPARE(f.Lista().ModoOrden(), Orden::PorIP);
    QCOMPARE(f.EntradaSeleccionada(), 3);
    QVERIFY(f.HayCoincidencia());
    QCOMPARE(f.PosBusqueda(), pos);
    QVERIFY(f.btnSiguiente->isEnabled());
    QCOMPARE(f.ComboBoxTipo->count(), 2);
    QVERIFY(v_->mensajes.mensajes.empty());

    // Own saves, by a command and by a numeric add, reload nothing.
    QSignalSpy recargas(&f.Lista(), &QAbstractItemModel::modelReset);
    f.editNombreServidor->setText(QStringLiteral("10.0.0.5"));
    f.btnAnadirClick();
    QCOMPARE(f.Lista().Cuenta(), 5);
    QTest::qWait(3 * VigilanciaDatos::IntervaloMs);
    QCOMPARE(recargas.count(), 0);
    QCOMPARE(f.EntradaSeleccionada(), f.Lista().PosicionDe("10.0.0.5"));

    // A file gone leaves the list; the next save writes it again.
    QVERIFY(QFile::remove(NombreFicheroDatos));
    QTest::qWait(3 * VigilanciaDatos::IntervaloMs);
    QCOMPARE(f.Lista().Cuenta(), 5);
    QVERIFY(v_->mensajes.mensajes.empty());
}

// A file that cannot be read is reported once, and the list stays as it was.
void PruebaVentanaPrincipal::ficheroIlegibleSeInformaUnaVez() {
    const ComoUsuarioCorriente usuario;
    QVERIFY(usuario.Listo());
    EscribirBytes(NombreFicheroDatos, FicheroDe(3));
    TForm1& f = Abrir();
    QVERIFY(Mostrar(f));
    EscribirBytes(NombreFicheroDatos, FicheroDe(5));
    QVERIFY(QFile::setPermissions(NombreFicheroDatos, QFileDevice::WriteOwner));
    QTRY_COMPARE(v_->mensajes.mensajes.size(), size_t(1));
    QCOMPARE(v_->mensajes.mensajes.front().texto, QStringLiteral("File access denied."));
    QCOMPARE(v_->mensajes.mensajes.front().titulo, QStringLiteral("Tolvena"));
    QTest::qWait(3 * VigilanciaDatos::IntervaloMs);
    QCOMPARE(v_->mensajes.mensajes.size(), size_t(1));
    QCOMPARE(f.Lista().Cuenta(), 3);

    // Readable again: loaded.
    QVERIFY(QFile::setPermissions(NombreFicheroDatos, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QTRY_COMPARE(f.Lista().Cuenta(), 5);
    QCOMPARE(v_->mensajes.mensajes.size(), size_t(1));
}

// While a sweep refills the list nothing is reloaded. Its last save takes the file as the others
// left it, with the addresses the sweep found: their added entry, their removal and their type
// stay, and so does every result of the sweep.
void PruebaVentanaPrincipal::cambioDuranteUnBarrido() {
    const auto numerica = [](int i, const QByteArray& ip, const QByteArray& tipo = "Web") {
        return Entrada{"10.0.0." + QByteArray::number(i), ip, tipo};
    };
    std::vector<Entrada> entradas;
    for (int i = 1; i <= 20; ++i)
        entradas.push_back(numerica(i, "<Host not found>"));
    EscribirBytes(NombreFicheroDatos, Fichero(entradas));
    TForm1& f = Abrir();
    QVERIFY(Mostrar(f));
    f.ComprobarTodos->trigger();
    QVERIFY(f.BarridoEnCurso());
    std::vector<Entrada> deFuera(entradas.begin(), entradas.end() - 1); // 10.0.0.20 removed
    deFuera[2].tipo = "Router";
    deFuera.push_back({"ajeno", "10.1.1.1", "Web"});
    EscribirDeFuera(Fichero(deFuera), true);
    QTest::qWait(3 * VigilanciaDatos::IntervaloMs);
    if (f.BarridoEnCurso())
        QCOMPARE(f.Lista().PosicionDe("ajeno"), -1);
    QTRY_VERIFY_WITH_TIMEOUT(!f.frmComprobarTodos(), 10000);

    std::vector<Entrada> esperadas;
    for (int i = 1; i <= 19; ++i)
        esperadas.push_back(numerica(i, "10.0.0." + QByteArray::number(i), i == 3 ? "Router" : "Web"));
    esperadas.push_back({"ajeno", "10.1.1.1", "Web"});
    QCOMPARE(f.Lista().Cuenta(), int(esperadas.size()));
    for (const Entrada& e : esperadas)
        QCOMPARE(f.Lista().EntradaEn(f.Lista().PosicionDe(e.nombre)), e);
    const QByteArray guardado = LeerBytes(NombreFicheroDatos);
    QCOMPARE(guardado.count("\r\n"), 3 * int(esperadas.size()));
    QVERIFY(guardado.contains("ajeno\r\n10.1.1.1\r\n"));
    QVERIFY(guardado.contains("10.0.0.3\r\n10.0.0.3\r\nRouter\r\n"));
    QTest::qWait(3 * VigilanciaDatos::IntervaloMs);
    QCOMPARE(f.Lista().Cuenta(), int(esperadas.size())); // its own save: no reload after
    // The sweep's own summary of the 19 new addresses, and no error.
    QCOMPARE(v_->mensajes.mensajes.size(), size_t(1));
    QCOMPARE(v_->mensajes.mensajes[0].titulo, QStringLiteral("Comprobación terminada"));
}

// A sweep stopped before it reached an entry that others changed meanwhile leaves their address.
void PruebaVentanaPrincipal::barridoParadoConCambioDeFuera() {
    std::vector<Entrada> entradas;
    for (int i = 1; i <= 20; ++i)
        entradas.push_back({"10.0.0." + QByteArray::number(i), "<Host not found>", "Web"});
    EscribirBytes(NombreFicheroDatos, Fichero(entradas));
    TForm1& f = Abrir();
    QVERIFY(Mostrar(f));
    f.ComprobarTodos->trigger();
    QVERIFY(f.BarridoEnCurso());
    std::vector<Entrada> deFuera = entradas;
    deFuera[19].ip = "9.9.9.9";
    EscribirDeFuera(Fichero(deFuera), true);
    qobject_cast<TfrmComprobarTodos*>(f.frmComprobarTodos())->Detener();
    QTRY_VERIFY_WITH_TIMEOUT(!f.frmComprobarTodos(), 10000);
    QVERIFY(LeerBytes(NombreFicheroDatos).contains("10.0.0.20\r\n9.9.9.9\r\n"));
}

// A type others give the entry while its re-check waits is the one saved with the found address.
void PruebaVentanaPrincipal::recomprobacionConCambioDeFuera() {
    EscribirBytes(NombreFicheroDatos, Fichero({{"alfa", "10.0.0.1", "Web"}, {"beta", "10.0.0.2", "Web"}}));
    TForm1& f = Abrir();
    QVERIFY(Mostrar(f));
    v_->resolvedor->Contestar("alfa", "10.1.0.1", 400);
    f.ListView->SeleccionarEnSuSitio(f.Lista().PosicionDe("alfa"));
    QTimer::singleShot(50, &f, [] {
        EscribirDeFuera(Fichero({{"alfa", "10.0.0.1", "Router"}, {"beta", "10.0.0.2", "Web"}}), true);
    });
    f.ComprobarEste->trigger();
    QVERIFY(LeerBytes(NombreFicheroDatos).contains("alfa\r\n10.1.0.1\r\nRouter\r\n"));
}

QTEST_MAIN(PruebaVentanaPrincipal)
#include "tst_ventanaprincipal.moc"
