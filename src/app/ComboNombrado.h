// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

// A combo box a screen reader reads by the name it is given (its role: "Tipo", "Buscar en"), its
// text being its value. Qt reads a combo box's text as its name on Linux, leaving the role to a
// label beside it by relation, and ours have no label.
class ComboNombrado : public QComboBox {
    Q_OBJECT
public:
    explicit ComboNombrado(QWidget* padre = nullptr);
};
