// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/Historial.h"

#include <utility>

// Keeps two stacks of steps, the newest at the back, and signals when either changes. Registering
// a step puts it on the undo side; taking one removes it, and the caller then hands back what was
// done, which goes to the opposite side. Inverting a step swaps before and after but keeps the
// order of its changes.
PasoHistorial PasoHistorial::Inverso() const {
    PasoHistorial r;
    r.clase = clase;
    r.ordenAntes = ordenDespues;
    r.ordenDespues = ordenAntes;
    r.cambios.reserve(cambios.size());
    for (const CambioEntrada& c : cambios)
        r.cambios.push_back({c.nombre, c.despues, c.antes});
    return r;
}

void Historial::Registrar(PasoHistorial paso) {
    if (paso.Vacio())
        return;
    rehacer_.clear();
    deshacer_.push_back(std::move(paso));
    while (deshacer_.size() > static_cast<size_t>(MaximoPasos))
        deshacer_.pop_front();
    emit Cambiado();
}

PasoHistorial Historial::TomarDeshacer() {
    if (deshacer_.empty())
        return {};
    PasoHistorial paso = std::move(deshacer_.back());
    deshacer_.pop_back();
    emit Cambiado();
    return paso;
}

PasoHistorial Historial::TomarRehacer() {
    if (rehacer_.empty())
        return {};
    PasoHistorial paso = std::move(rehacer_.back());
    rehacer_.pop_back();
    emit Cambiado();
    return paso;
}

void Historial::Deshecho(PasoHistorial hecho) {
    if (hecho.Vacio())
        return;
    rehacer_.push_back(std::move(hecho));
    emit Cambiado();
}

void Historial::Rehecho(PasoHistorial hecho) {
    if (hecho.Vacio())
        return;
    // Unlike Registrar, this leaves the remaining redo steps in place, so several can be redone in
    // a row.
    deshacer_.push_back(std::move(hecho));
    while (deshacer_.size() > static_cast<size_t>(MaximoPasos))
        deshacer_.pop_front();
    emit Cambiado();
}
