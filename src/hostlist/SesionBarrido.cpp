// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/SesionBarrido.h"

#include "hostlist/EfectosPendientes.h"
#include "hostlist/ListaEntradas.h"

#include <optional>
#include <utility>

// Each entry as the last save left it: its type may be another program's, taken in then. One that
// another program removed or gave another address meanwhile is no part of the step.
SesionBarrido::~SesionBarrido() {
    if (!ligada_)
        return;
    std::vector<CambioEntrada> cambios;
    cambios.reserve(cambios_.size());
    for (CambioEntrada& c : cambios_) {
        const std::optional<Entrada> ahora = enlace_.lista->EntradaDe(c.nombre);
        if (!ahora || ahora->ip != c.despues->ip)
            continue;
        c.antes->tipo = ahora->tipo;
        c.despues = ahora;
        cambios.push_back(std::move(c));
    }
    enlace_.terminar(std::move(cambios));
}

void SesionBarrido::InsertarEntrada(const QByteArray& nombre, const QByteArray& ip, const QByteArray& tipo) {
    enlace_.lista->InsertarEntrada(nombre, ip, tipo);
}

void SesionBarrido::InsertarVarias(std::vector<Entrada> entradas) {
    enlace_.lista->InsertarVarias(std::move(entradas));
}

// What its saves set onto the entries of a file others changed meanwhile.
void SesionBarrido::EntradaComprobada(const QByteArray& nombre, const QByteArray& antes, const QByteArray& ip) {
    EfectosPendientes::Pendiente p{EfectosPendientes::Efecto::Direccion, {nombre, ip, {}}, {}};
    p.delBarrido = true;
    enlace_.efectos->Apuntar(std::move(p));
    if (antes != ip)
        cambios_.push_back({nombre, Entrada{nombre, antes, {}}, Entrada{nombre, ip, {}}});
}

void SesionBarrido::VaciarLista() {
    enlace_.lista->Vaciar();
}

void SesionBarrido::RecargarLista() {
    cambios_.clear();
    enlace_.efectos->QuitarDelBarrido();
    enlace_.lista->Vaciar();
    enlace_.cargar();
}
