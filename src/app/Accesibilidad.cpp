// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Accesibilidad.h"

#include "app/TForm1.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace {

// An editable combo box is read both as a whole and as its text field.
void Nombrar(QComboBox* combo, const QString& nombre) {
    combo->setAccessibleName(nombre);
    combo->lineEdit()->setAccessibleName(nombre);
}

} // namespace

void NombrarParaLectores(TForm1& f) {
    // The label names its field, as a reader expects; it has no access key to give.
    f.lblServidor->setBuddy(f.editNombreServidor);
    Nombrar(f.ComboBoxTipo, QStringLiteral("Tipo"));
    f.ListView->setAccessibleName(QStringLiteral("Lista de servidores"));
    Nombrar(f.ComboBoxBuscar, QStringLiteral("Buscar en"));
    f.EditBuscar->setAccessibleName(QStringLiteral("Texto a buscar"));
}
