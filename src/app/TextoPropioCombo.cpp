// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TextoPropioCombo.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLineEdit>

TextoPropioCombo::TextoPropioCombo(QComboBox* combo) : QObject(combo), combo_(combo) {
    QAbstractItemModel* modelo = combo->model();
    // Connected after the combo box's own handlers, so the "after" ones run once it has acted.
    connect(modelo, &QAbstractItemModel::rowsAboutToBeInserted, this, &TextoPropioCombo::Recordar);
    connect(modelo, &QAbstractItemModel::rowsAboutToBeRemoved, this, &TextoPropioCombo::Recordar);
    connect(modelo, &QAbstractItemModel::modelAboutToBeReset, this, &TextoPropioCombo::Recordar);
    connect(modelo, &QAbstractItemModel::rowsInserted, this, &TextoPropioCombo::Restaurar);
    connect(modelo, &QAbstractItemModel::rowsRemoved, this, &TextoPropioCombo::Restaurar);
    connect(modelo, &QAbstractItemModel::modelReset, this, &TextoPropioCombo::Restaurar);
}

// Changes may nest: only the outermost one saves. With two, the count goes 0, 1, 2, and the second
// call returns before it can overwrite the text with one the combo box chose.
void TextoPropioCombo::Recordar() {
    if (profundidad_++ > 0)
        return;
    texto_ = combo_->currentText();
    cursor_ = combo_->lineEdit() != nullptr ? combo_->lineEdit()->cursorPosition() : 0;
}

void TextoPropioCombo::Restaurar() {
    // An "after" signal with no "before" is ignored, so the count never goes below zero; inner
    // changes only count down, and the last one restores.
    if (profundidad_ == 0 || --profundidad_ > 0)
        return;
    if (combo_->currentText() == texto_)
        return;
    // Keeps the combo box's own signals from reporting the restoring as a change.
    const QSignalBlocker bloqueo(combo_);
    // The order matters: dropping the current item clears the edit text, and setting the text
    // moves the cursor to its end.
    combo_->setCurrentIndex(-1);
    combo_->setEditText(texto_);
    if (combo_->lineEdit() != nullptr)
        combo_->lineEdit()->setCursorPosition(cursor_);
}
