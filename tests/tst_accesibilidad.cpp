// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TForm1.h"
#include "platform/TGauge.h"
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
    void init();
    void cleanup();

    void nombreYPapelDeCadaControl_data();
    void nombreYPapelDeCadaControl();
    void ningunControlSinNombre();
    void valorDelIndicadorDuranteUnBarrido();
    void valorDelIndicadorEnLosBordes_data();
    void valorDelIndicadorEnLosBordes();

private:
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
    v_->f.reset();
    QCOMPARE(v_->mensajes.mensajes.size(), size_t(0));
    v_.reset();
}

void PruebaAccesibilidad::nombreYPapelDeCadaControl_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<int>("papel");
    QTest::newRow("ventana") << "Form1"
                             << "Tolvena v1.2" << int(QAccessible::Client);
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
    if (papel == QAccessible::ComboBox) {
        QCOMPARE(static_cast<QWidget*>(objeto)->accessibleName(), nombre);
        i = CampoDe(i);
        QVERIFY(i);
    }
    QCOMPARE(i->text(QAccessible::Name), nombre);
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
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(ventana_->PopupMenuListView);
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
    ventana_->ComprobarTodos->trigger();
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
    QTest::newRow("máximo 0") << 0 << 0 << 0 << "0%";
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
}

QTEST_MAIN(PruebaAccesibilidad)
#include "tst_accesibilidad.moc"
