// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ListaAccesible.h"
#include "app/TForm1.h"
#include "checkall/TfrmComprobarTodos.h"
#include "platform/TGauge.h"
#include "support/AnfitrionDePrueba.h"
#include "support/VentanaDePrueba.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// The editable text inside a combo box. On Linux Qt reads a combo box's own name as its text (its
// label comes by relation), so the name the user hears while typing is the field's.
QAccessibleInterface* CampoDe(QAccessibleInterface* combo) {
    // The first editable child is the one given; a combo box without one gives null, which the
    // caller checks.
    for (int c = 0; c < combo->childCount(); ++c)
        if (combo->child(c)->role() == QAccessible::EditableText)
            return combo->child(c);
    return nullptr;
}

} // namespace

// What a screen reader learns of the windows, asked the way it asks: through Qt's accessibility.
class PruebaAccesibilidad : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init and cleanup around each test function and again for each data row, so
    // every row gets a window and folder of its own.
    void init();
    void cleanup();

    void nombreYPapelDeCadaControl_data();
    void nombreYPapelDeCadaControl();
    void sinBiseles();
    void listaDeTresColumnas();
    void ningunControlSinNombre();
    void valorDelIndicadorDuranteUnBarrido();
    void valorDelIndicadorEnLosBordes_data();
    void valorDelIndicadorEnLosBordes();

private:
    // Owns the window that ventana_ points into. A test that closes or reopens the window must set
    // ventana_ again, or it is left dangling.
    std::unique_ptr<VentanaDePrueba> v_;
    TForm1* ventana_ = nullptr;
};

void PruebaAccesibilidad::init() {
    v_ = std::make_unique<VentanaDePrueba>(VentanaDePrueba::SinAbrir{}); // no data file
    QVERIFY(v_->Abrir());
    ventana_ = v_->f.get();
}

void PruebaAccesibilidad::cleanup() {
    ventana_ = nullptr;
    // The window is destroyed before the count, so a message box raised while closing is caught
    // too. The recorder lives inside v_, which therefore goes last.
    v_->f.reset();
    QCOMPARE(v_->mensajes.mensajes.size(), size_t(0));
    v_.reset();
}

void PruebaAccesibilidad::nombreYPapelDeCadaControl_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<int>("papel");
    QTest::newRow("ventana") << "Form1"
                             << "Tolvena v1.2" << int(QAccessible::Window);
    QTest::newRow("grupo de añadir") << "GroupBox1"
                                     << "Añadir entrada:" << int(QAccessible::Grouping);
    QTest::newRow("servidor, por su etiqueta") << "editNombreServidor"
                                               << "Servidor:" << int(QAccessible::EditableText);
    QTest::newRow("tipo") << "ComboBoxTipo"
                          << "Tipo" << int(QAccessible::ComboBox);
    QTest::newRow("añadir") << "btnAnadir"
                            << "Añadir" << int(QAccessible::Button);
    QTest::newRow("lista") << "ListView"
                           << "Lista de servidores" << int(QAccessible::Table);
    QTest::newRow("grupo de buscar") << "GroupBox2"
                                     << "Buscar:" << int(QAccessible::Grouping);
    QTest::newRow("buscar en") << "ComboBoxBuscar"
                               << "Buscar en" << int(QAccessible::ComboBox);
    QTest::newRow("texto a buscar") << "EditBuscar"
                                    << "Texto a buscar" << int(QAccessible::EditableText);
    QTest::newRow("buscar") << "btnBuscar"
                            << "Buscar" << int(QAccessible::Button);
    QTest::newRow("siguiente") << "btnSiguiente"
                               << "Siguiente" << int(QAccessible::Button);
}

void PruebaAccesibilidad::nombreYPapelDeCadaControl() {
    QFETCH(QString, control);
    QFETCH(QString, nombre);
    QFETCH(int, papel);
    QObject* objeto = control == ventana_->objectName() ? ventana_ : ventana_->findChild<QObject*>(control);
    QVERIFY(objeto);
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(objeto);
    QVERIFY(i && i->isValid());
    QCOMPARE(int(i->role()), papel);
    QCOMPARE(i->text(QAccessible::Name), nombre);
    // A combo box is named by its role, its text being its value; so is its field, which the text
    // is read from while one types.
    if (papel == QAccessible::ComboBox) {
        auto* combo = static_cast<QComboBox*>(objeto);
        QCOMPARE(i->text(QAccessible::Value), combo->currentText());
        QAccessibleInterface* campo = CampoDe(i);
        QVERIFY(campo);
        QCOMPARE(campo->text(QAccessible::Name), nombre);
        QCOMPARE(campo->parent(), i);
    }
}

// The bevels are drawing: neither window shows them to readers, and what lies on one (the gauge)
// is its window's own.
void PruebaAccesibilidad::sinBiseles() {
    const auto hijos = [](QWidget* w) {
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
        QStringList nombres;
        for (int c = 0; c < i->childCount(); ++c) {
            QAccessibleInterface* hijo = i->child(c);
            nombres << hijo->object()->objectName() + QLatin1Char(' ') + hijo->object()->metaObject()->className();
            if (hijo->parent() != i || i->indexOfChild(hijo) != c)
                nombres << QStringLiteral("(parent or index differs)");
        }
        return nombres;
    };
    QCOMPARE(hijos(ventana_), (QStringList{"GroupBox1 QGroupBox", "ListView VistaLista", "GroupBox2 QGroupBox"}));

    AnfitrionDePrueba anfitrion; // never called: the window is only looked at
    TfrmComprobarTodos barrido(ventana_, anfitrion);
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(&barrido);
    QCOMPARE(int(i->role()), int(QAccessible::Dialog));
    QCOMPARE(i->text(QAccessible::Name), QStringLiteral("Comprobar todos"));
    QCOMPARE(barrido.windowTitle(), QStringLiteral("frmComprobarTodos"));
    QCOMPARE(hijos(&barrido), (QStringList{" TGauge", " QLineEdit"}));
    // It has the focus when the window opens.
    QCOMPARE(barrido.focusWidget(), barrido.EditComprobando);
}

// The list as a reader meets it: the three columns shown, headed by their captions, then each
// entry's cells as the user sees them; the key column is not among them.
void PruebaAccesibilidad::listaDeTresColumnas() {
    v_->f.reset();
    v_ = std::make_unique<VentanaDePrueba>(std::vector<Entrada>{{"uno", "10.0.0.1", "Web"}, {"dos", "10.0.0.2", ""}});
    ventana_ = v_->f.get();
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(Hijo<VistaLista>(ventana_, "ListView"));
    QAccessibleTableInterface* t = i->tableInterface();
    QVERIFY(t);
    QCOMPARE(t->columnCount(), 3);
    QCOMPARE(t->rowCount(), 2);
    QCOMPARE(i->childCount(), 3 + 2 * 3);
    QStringList leido;
    for (int c = 0; c < i->childCount(); ++c) {
        QAccessibleInterface* hijo = i->child(c);
        QCOMPARE(hijo->parent(), i);
        QCOMPARE(i->indexOfChild(hijo), c);
        QCOMPARE(int(hijo->role()), int(c < 3 ? QAccessible::ColumnHeader : QAccessible::Cell));
        leido << hijo->text(QAccessible::Name);
    }
    QCOMPARE(leido, (QStringList{"Dirección IP", "Servidor", "Tipo", "10.0.0.2", "dos", "", "10.0.0.1", "uno", "Web"}));
    QCOMPARE(t->cellAt(1, 1)->text(QAccessible::Name), QStringLiteral("uno"));
    QCOMPARE(t->columnDescription(0), QStringLiteral("Dirección IP"));
    QCOMPARE(t->cellAt(0, 0)->tableCellInterface()->columnHeaderCells().value(0), i->child(0));
    QVERIFY(!t->cellAt(0, 3));

    // A click selects the row: the reader's selection is the row's shown cells, and the events the
    // view sends about its current cell and selection name the row's first shown cell, never the key.
    v_->PulsarFila(1);
    QCOMPARE(t->selectedRows(), QList<int>{1});
    QCOMPARE(t->selectedCellCount(), 3);
    QVERIFY(t->cellAt(1, 2)->state().selected);
    QVERIFY(!t->cellAt(0, 2)->state().selected);
    const QModelIndex actual = Hijo<VistaLista>(ventana_, "ListView")->currentIndex();
    QCOMPARE(i->child(ListaAccesible::IndiceDe(actual.siblingAtColumn(ListaEntradas::ColIP))), t->cellAt(1, 0));
    QCOMPARE(ListaAccesible::IndiceDe(actual.siblingAtColumn(ListaEntradas::ColOrden)), -1);

    // Rows that come: the cells read the new list.
    ventana_->Lista().InsertarEntrada("tres", "10.0.0.3", "");
    QCOMPARE(t->rowCount(), 3);
    QCOMPARE(i->childCount(), 3 + 3 * 3);
    QCOMPARE(t->cellAt(2, 1)->text(QAccessible::Name), QStringLiteral("uno"));
}

// Whatever takes the focus, and every item of the list's menu, has a name to be read by.
void PruebaAccesibilidad::ningunControlSinNombre() {
    for (QWidget* w : ventana_->findChildren<QWidget*>()) {
        if (w->focusPolicy() == Qt::NoFocus || w->isWindow() || !w->isVisibleTo(ventana_))
            continue;
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
        QVERIFY(i);
        QVERIFY2(!i->text(QAccessible::Name).isEmpty(),
                 qPrintable(w->objectName() + QLatin1Char(' ') + QLatin1String(w->metaObject()->className())));
    }
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(Hijo<QMenu>(ventana_, "PopupMenuListView"));
    QVERIFY(menu);
    QStringList elementos;
    for (int c = 0; c < menu->childCount(); ++c)
        if (menu->child(c)->role() == QAccessible::MenuItem)
            elementos << menu->child(c)->text(QAccessible::Name);
    QCOMPARE(elementos,
             (QStringList{"Explorar", "Quitar de la lista", "Copiar IP", "Copiar Nombre", "Comprobar Este",
                          "Comprobar Todos", "Importar lista...", "Exportar lista...", "Deshacer", "Rehacer"}));
}

// As each lookup of a sweep of three starts, the gauge reads 1, 2 and 3 of 3 (33 %, 66 %, 100 %) and
// the field above it names the server (in list order).
void PruebaAccesibilidad::valorDelIndicadorDuranteUnBarrido() {
    v_->f.reset();
    EscribirBytes(QStringLiteral("IP_Data.dat"),
                  LineasCRLF({"uno", "10.0.0.1", "", "dos", "10.0.0.2", "", "tres", "10.0.0.3", ""}));
    const std::shared_ptr<ResolvedorDePrueba>& resolvedor = v_->resolvedor;
    for (const char* n : {"uno", "dos", "tres"})
        resolvedor->Contestar(n, "10.0.1.1");
    v_->ResolverTodoConElDePrueba();
    v_->Abrir();
    ventana_ = v_->f.get();

    struct Lectura {
        QString nombre;
        int papel;
        QVariant valor, minimo, maximo;
        QString texto;
    };
    std::vector<Lectura> lecturas;
    QStringList campos; // the name and text of the field that names the server being checked
    resolvedor->alPreguntar = [&](const QByteArray&) {
        auto* campo = ventana_->frmComprobarTodos()->findChild<QLineEdit*>();
        QAccessibleInterface* c = campo ? QAccessible::queryAccessibleInterface(campo) : nullptr;
        if (c)
            campos.push_back(c->text(QAccessible::Name) + QStringLiteral(" = ") + c->text(QAccessible::Value));
        auto* gauge = ventana_->frmComprobarTodos()->findChild<TGauge*>();
        QAccessibleInterface* i = gauge ? QAccessible::queryAccessibleInterface(gauge) : nullptr;
        QAccessibleValueInterface* v = i ? i->valueInterface() : nullptr;
        if (v)
            lecturas.push_back({i->text(QAccessible::Name), int(i->role()), v->currentValue(), v->minimumValue(),
                                v->maximumValue(), i->text(QAccessible::Value)});
    };
    Hijo<QAction>(ventana_, "ComprobarTodos")->trigger();
    QVERIFY(QTest::qWaitFor([&] { return !ventana_->frmComprobarTodos(); }, 10000));

    QCOMPARE(lecturas.size(), size_t(3));
    const QString campo = QStringLiteral("Servidor en comprobación = Comprobando: ");
    QCOMPARE(campos, (QStringList{campo + "dos", campo + "tres", campo + "uno"}));
    const QStringList textos = {"33%", "66%", "100%"};
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(lecturas[k].nombre, QStringLiteral("Progreso"));
        QCOMPARE(lecturas[k].papel, int(QAccessible::ProgressBar));
        QCOMPARE(lecturas[k].valor.toInt(), k + 1);
        QCOMPARE(lecturas[k].minimo.toInt(), 0);
        QCOMPARE(lecturas[k].maximo.toInt(), 3);
        QCOMPARE(lecturas[k].texto, textos[k]);
    }
}

// The value read is the one drawn: an empty sweep's maximum of 0, and a progress past the maximum.
void PruebaAccesibilidad::valorDelIndicadorEnLosBordes_data() {
    QTest::addColumn<int>("maximo");
    QTest::addColumn<int>("progreso");
    QTest::addColumn<int>("valor");
    QTest::addColumn<QString>("texto");
    // Nothing out of nothing must read 0%, a case where working out progress / maximum would
    // divide by zero.
    QTest::newRow("máximo 0") << 0 << 0 << 0 << "0%";
    // 9 of 4 is read as 4, and so as 100% rather than 225%.
    QTest::newRow("pasado el máximo") << 4 << 9 << 4 << "100%";
    QTest::newRow("a medias") << 3 << 2 << 2 << "66%";
}

void PruebaAccesibilidad::valorDelIndicadorEnLosBordes() {
    QFETCH(int, maximo);
    QFETCH(int, progreso);
    QFETCH(int, valor);
    QFETCH(QString, texto);
    TGauge gauge;
    gauge.SetMaxValue(maximo);
    gauge.SetProgress(progreso);
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(&gauge);
    QVERIFY(i && i->valueInterface());
    QCOMPARE(i->valueInterface()->currentValue().toInt(), valor);
    QCOMPARE(i->valueInterface()->maximumValue().toInt(), maximo);
    QCOMPARE(i->text(QAccessible::Value), texto);
    QAccessibleTextInterface* t = i->textInterface();
    QVERIFY(t);
    QCOMPARE(t->text(0, t->characterCount()), texto);
}

// QTEST_MAIN rather than the guiless form, because widgets need a QApplication.
QTEST_MAIN(PruebaAccesibilidad)
#include "tst_accesibilidad.moc"
