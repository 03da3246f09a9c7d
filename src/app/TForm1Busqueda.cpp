// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TForm1.h"

#include "app/SelectorBusqueda.h"
#include "hostlist/Ansi.h"
#include "hostlist/Busqueda.h"
#include "hostlist/Claves.h"
#include "platform/Dialogos.h"
#include "platform/Teclado.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace {

const QString BusquedaNoValida = QStringLiteral("Búsqueda no válida");
const QString TituloError = QStringLiteral("Error!");
const QString TituloFin = QStringLiteral("Fin de la búsqueda");

// The search text and the field selector are read afresh by every search. The match at or after
// `desde`, none when there is none.
std::optional<int> BuscarDesde(const ListaEntradas& lista, int desde, const QString& texto, const QComboBox* selector) {
    int pos = desde;
    if (Escanear(lista, pos, Normalizar(UnicodeAAnsi(texto)), CampoDeSelector(selector->currentText())))
        return pos;
    return std::nullopt;
}

// Qt hands the focus of a disabled button to the next control, the name field: a key typed then
// would replace the user's server name. The focus goes to the search text instead.
void HabilitarSiguiente(QPushButton* siguiente, QLineEdit* buscar, bool habilitado) {
    if (!habilitado && siguiente->hasFocus())
        buscar->setFocus();
    siguiente->setEnabled(habilitado);
}

} // namespace

void TForm1::btnBuscarClick() {
    const QString texto = EditBuscar->text();
    if (texto.isEmpty()) {
        Dialogos::MessageBox(this, BusquedaNoValida, TituloError, Dialogos::Icono::Advertencia);
        EditBuscar->setFocus();
        return;
    }
    coincidencia_ = BuscarDesde(Lista(), 0, texto, ComboBoxBuscar);
    if (coincidencia_)
        MarcarEntrada(*coincidencia_);
    else
        Dialogos::MessageBox(this, QStringLiteral("No se encontraron equivalencias"), TituloFin,
                             Dialogos::Icono::Informacion);
    HabilitarSiguiente(btnSiguiente, EditBuscar, coincidencia_.has_value());
}

void TForm1::EditBuscarKeyPress(int tecla) {
    // Any change of the text by typing ends the current match.
    btnSiguiente->setEnabled(false);
    coincidencia_.reset();
    if (tecla == CaracterEnter)
        btnBuscarClick();
}

void TForm1::btnSiguienteClick() {
    const QString texto = EditBuscar->text();
    if (texto.isEmpty()) {
        // The text was emptied without a key press (Delete, cut): refused as the first search
        // refuses it, and the match ends since there is nothing left to go on with.
        coincidencia_.reset();
        HabilitarSiguiente(btnSiguiente, EditBuscar, false);
        Dialogos::MessageBox(this, BusquedaNoValida, TituloError, Dialogos::Icono::Advertencia);
        EditBuscar->setFocus();
        return;
    }
    // The button is off without a match: there is nothing to go on from.
    if (!coincidencia_)
        return;
    coincidencia_ = BuscarDesde(Lista(), *coincidencia_ + 1, texto, ComboBoxBuscar);
    if (coincidencia_) {
        btnSiguiente->setEnabled(true);
        MarcarEntrada(*coincidencia_);
    } else {
        HabilitarSiguiente(btnSiguiente, EditBuscar, false);
        Dialogos::MessageBox(this, QStringLiteral("No se encontraron más equivalencias"), TituloFin,
                             Dialogos::Icono::Informacion);
    }
}
