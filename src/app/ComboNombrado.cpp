// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ComboNombrado.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>

namespace {

// Qt's reading but for the name. Its children are Qt's: the list it opens and, when editable, its
// text field.
class ComboAccesible : public QAccessibleWidget {
public:
    explicit ComboAccesible(ComboNombrado* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    int childCount() const override { return Combo()->isEditable() ? 2 : 1; }
    // The numbering is shared by childCount, child and indexOfChild, so a change to one must reach
    // the others: 0 is the list, 1 the text field, which exists while the combo is editable.
    QAccessibleInterface* child(int indice) const override {
        if (indice == 0)
            return QAccessible::queryAccessibleInterface(Combo()->view());
        if (indice == 1 && Combo()->isEditable())
            return QAccessible::queryAccessibleInterface(Combo()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* hijo) const override {
        if (!hijo)
            return -1;
        if (hijo->object() == Combo()->view())
            return 0;
        if (Combo()->isEditable() && hijo->object() == Combo()->lineEdit())
            return 1;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // Null when the combo is not editable. The point comes in screen coordinates and is mapped
        // to the field's own before the test.
        QLineEdit* campo = Combo()->lineEdit();
        if (campo && campo->rect().contains(campo->mapFromGlobal(QPoint(x, y))))
            return child(1);
        return nullptr;
    }
    // Just the value is answered here; any other text, the name included, is left to the plain
    // widget's reading, which is what keeps the combo's text out of its name.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return Combo()->isEditable() ? Combo()->lineEdit()->text() : Combo()->currentText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = Combo()->view()->isVisible();
        s.editable = Combo()->isEditable();
        return s;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    // Both actions toggle the list, by the same visibility test that state() reports as expanded.
    void doAction(const QString& accion) override {
        if (accion != showMenuAction() && accion != pressAction())
            return;
        if (Combo()->view()->isVisible())
            Combo()->hidePopup();
        else
            Combo()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    ComboNombrado* Combo() const { return static_cast<ComboNombrado*>(widget()); }
};

QAccessibleInterface* FabricaAccesible(const QString& clase, QObject* objeto) {
    // The class name is what makes the cast below valid. Null tells Qt that this factory does not
    // handle the object.
    if (clase == QLatin1String("ComboNombrado") && objeto && objeto->isWidgetType())
        return new ComboAccesible(static_cast<ComboNombrado*>(objeto));
    return nullptr;
}

} // namespace

ComboNombrado::ComboNombrado(QWidget* padre) : QComboBox(padre) {
    // A static local is initialised once, so the factory is installed with the first combo and not
    // again.
    static const bool instalada = (QAccessible::installFactory(FabricaAccesible), true);
    (void)instalada;
}
