// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class QComboBox;

// Keeps an editable combo box's edit text apart from its items. QComboBox picks a current item
// and shows its text on its own when its model gains, loses or resets rows; this puts back the
// text (and the cursor) the user had, with no item current, as a plain edit-with-list does.
class TextoPropioCombo : public QObject {
    Q_OBJECT
public:
    // Watches the combo box's current model; set the model first.
    explicit TextoPropioCombo(QComboBox* combo);

private:
    void Recordar();
    void Restaurar();

    QComboBox* combo_;
    QString texto_;
    int cursor_ = 0;
    int profundidad_ = 0;
};
