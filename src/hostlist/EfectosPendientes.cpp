// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/EfectosPendientes.h"

#include "hostlist/ListaEntradas.h"

#include <QHash>

#include <algorithm>
#include <iterator>
#include <utility>

// Keeps a queue of the changes made to the list, in the order they were made, so that they can be
// put onto it again after its content is replaced. Aplicar, Poner and AplicarPasos change the list
// and queue what took effect; Reaplicar runs the queue over the list as it now stands and keeps
// only the effects that still fit. Both ways share AplicarUno for single effects and AplicarVarios
// for batches of steps, so an effect meets the same conditions the first time and on each later
// run.
EfectosPendientes::Pendiente EfectosPendientes::DePaso(const CambioEntrada& cambio) {
    Pendiente p{Efecto::Paso, cambio.despues.value_or(Entrada{cambio.nombre, {}, {}}),
                cambio.antes.value_or(Entrada{cambio.nombre, {}, {}})};
    // A missing side is filled with an entry holding just the name, so these flags alone tell "no
    // entry" from an entry with empty address and type.
    p.sinBase = !cambio.antes;
    p.sinEntrada = !cambio.despues;
    return p;
}

bool EfectosPendientes::PorGuardar() const {
    return std::any_of(pendientes_.begin(), pendientes_.end(),
                       [](const Pendiente& p) { return p.efecto != Efecto::Marcador; });
}

bool EfectosPendientes::Aplicar(const Pendiente& p) {
    if (!AplicarUno(p))
        return false;
    pendientes_.push_back(p);
    return true;
}

void EfectosPendientes::Poner(std::vector<Entrada> entradas) {
    // Queued as copies first, since the insertion below takes the vector's contents.
    for (const Entrada& e : entradas)
        pendientes_.push_back({Efecto::Poner, e, {}});
    lista_.InsertarVarias(std::move(entradas));
}

bool EfectosPendientes::AplicarPasos(std::vector<Pendiente> pasos) {
    // Cuts pasos down to the steps that took effect, so an empty vector afterwards means none did.
    AplicarVarios(pasos);
    const bool alguno = !pasos.empty();
    std::move(pasos.begin(), pasos.end(), std::back_inserter(pendientes_));
    return alguno;
}

// Only forgets the effects: the rows they put in the list stay.
void EfectosPendientes::QuitarDelBarrido() {
    pendientes_.erase(
        std::remove_if(pendientes_.begin(), pendientes_.end(), [](const Pendiente& p) { return p.delBarrido; }),
        pendientes_.end());
}

bool EfectosPendientes::AplicarUno(const Pendiente& p) {
    const int pos = lista_.PosicionDe(p.entrada.nombre);
    switch (p.efecto) {
    case Efecto::Poner:
        lista_.InsertarEntrada(p.entrada.nombre, p.entrada.ip, p.entrada.tipo);
        return true;
    case Efecto::Quitar:
        // A name already gone still counts as applied, so the removal stays queued and acts if a
        // later content holds that name.
        if (pos >= 0)
            lista_.Eliminar(pos);
        return true;
    case Efecto::Direccion: {
        if (pos < 0)
            return false;
        // The type it has now: others may have changed it during the lookup.
        const QByteArray tipo = lista_.EntradaEn(pos).tipo;
        lista_.InsertarEntrada(p.entrada.nombre, p.entrada.ip, tipo);
        return true;
    }
    case Efecto::Marcador: {
        if (pos < 0)
            return false;
        // With base address A and placeholder M, the type unchanged: a row holding A gets M, a row
        // already holding M counts as applied, and a row holding B drops the effect.
        const Entrada ahora = lista_.EntradaEn(pos);
        // Changed by others since the lookup failed: their version stands.
        if (ahora.ip != p.base.ip || ahora.tipo != p.base.tipo)
            return ahora.ip == p.entrada.ip && ahora.tipo == p.entrada.tipo;
        lista_.InsertarEntrada(p.entrada.nombre, p.entrada.ip, p.entrada.tipo);
        return true;
    }
    case Efecto::Paso: {
        // Only onto the entry as the step left it: what another program made of it since stands.
        if (!ComoLoDejo(p, pos >= 0 ? std::optional<Entrada>(lista_.EntradaEn(pos)) : std::nullopt))
            return false;
        if (p.sinEntrada)
            lista_.Eliminar(pos);
        else
            lista_.InsertarEntrada(p.entrada.nombre, p.entrada.ip, p.entrada.tipo);
        return true;
    }
    }
    return false;
}

void EfectosPendientes::Reaplicar() {
    std::vector<Pendiente> quedan;
    quedan.reserve(pendientes_.size());
    // No increment here: each branch moves i past what it consumed.
    for (size_t i = 0; i < pendientes_.size();) {
        // A run of additions (an import) goes in as one insertion.
        if (pendientes_[i].efecto == Efecto::Poner) {
            std::vector<Entrada> tanda;
            for (; i < pendientes_.size() && pendientes_[i].efecto == Efecto::Poner; ++i) {
                tanda.push_back(pendientes_[i].entrada);
                quedan.push_back(std::move(pendientes_[i]));
            }
            lista_.InsertarVarias(std::move(tanda));
            continue;
        }
        // And a run of an undo's or a redo's changes as one.
        if (pendientes_[i].efecto == Efecto::Paso) {
            std::vector<Pendiente> tanda;
            for (; i < pendientes_.size() && pendientes_[i].efecto == Efecto::Paso; ++i)
                tanda.push_back(std::move(pendientes_[i]));
            AplicarVarios(tanda);
            std::move(tanda.begin(), tanda.end(), std::back_inserter(quedan));
            continue;
        }
        if (AplicarUno(pendientes_[i]))
            quedan.push_back(std::move(pendientes_[i]));
        ++i;
    }
    pendientes_ = std::move(quedan);
}

// The name is not compared, as callers look the entry up by it.
bool EfectosPendientes::ComoLoDejo(const Pendiente& p, const std::optional<Entrada>& ahora) {
    if (!ahora)
        return p.sinBase;
    return !p.sinBase && ahora->ip == p.base.ip && ahora->tipo == p.base.tipo;
}

// A few one by one; many (a big import, a sweep) in one bulk insertion of the list they leave, as
// removing or replacing rows one at a time moves the rows after each.
void EfectosPendientes::AplicarVarios(std::vector<Pendiente>& pasos) {
    constexpr size_t PasosUnoAUno = 256;
    QHash<QByteArray, size_t> cual;
    // The bulk way judges each step against the list before any is applied. Steps A to B and B to
    // C on one name would lose the second there, so a repeated name goes one by one.
    bool repetidos = false;
    if (pasos.size() > PasosUnoAUno) {
        cual.reserve(static_cast<qsizetype>(pasos.size()));
        for (size_t i = 0; i < pasos.size() && !repetidos; ++i) {
            repetidos = cual.contains(pasos[i].entrada.nombre);
            cual.insert(pasos[i].entrada.nombre, i);
        }
    }
    if (pasos.size() <= PasosUnoAUno || repetidos) {
        // The predicate itself applies each step; the refused ones are erased.
        pasos.erase(std::remove_if(pasos.begin(), pasos.end(), [this](const Pendiente& p) { return !AplicarUno(p); }),
                    pasos.end());
        return;
    }
    std::vector<bool> aplica(pasos.size());
    // Judged before the list is touched, as it is emptied further down.
    for (size_t i = 0; i < pasos.size(); ++i)
        aplica[i] = ComoLoDejo(pasos[i], lista_.EntradaDe(pasos[i].entrada.nombre));
    std::vector<Entrada> quedan;
    quedan.reserve(static_cast<size_t>(lista_.Cuenta()) + pasos.size());
    for (int pos = 0; pos < lista_.Cuenta(); ++pos) {
        Entrada e = lista_.EntradaEn(pos);
        // Rows an applied step replaces or removes are left out; those of refused steps stay.
        const auto it = cual.constFind(e.nombre);
        if (it == cual.constEnd() || !aplica[*it])
            quedan.push_back(std::move(e));
    }
    std::vector<Pendiente> hechos;
    hechos.reserve(pasos.size());
    for (size_t i = 0; i < pasos.size(); ++i) {
        if (!aplica[i])
            continue;
        // A removal adds no row but still counts as done.
        if (!pasos[i].sinEntrada)
            quedan.push_back(pasos[i].entrada);
        hechos.push_back(std::move(pasos[i]));
    }
    // With 1000 rows and 300 steps, of which 200 replace, 50 remove and 50 are refused, 750 rows
    // stay, 950 go in and 250 steps are handed back.
    lista_.Vaciar();
    lista_.InsertarVarias(std::move(quedan));
    pasos = std::move(hechos);
}
