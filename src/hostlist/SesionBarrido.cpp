// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/SesionBarrido.h"

#include "hostlist/Documento.h"
#include "hostlist/ListaEntradas.h"

#include <optional>
#include <utility>

// Each entry as the last save left it: its type may be another program's, taken in then. One that
// another program removed or gave another address meanwhile is no part of the step.
SesionBarrido::~SesionBarrido() {
    if (!documento_)
        return; // its lock went with it
    std::vector<CambioEntrada> cambios;
    cambios.reserve(cambios_.size());
    for (CambioEntrada& c : cambios_) {
        const std::optional<Entrada> ahora = documento_->Lista().EntradaDe(c.nombre);
        if (!ahora || ahora->ip != c.despues->ip)
            continue;
        c.antes->tipo = ahora->tipo;
        c.despues = ahora;
        cambios.push_back(std::move(c));
    }
    documento_->Registrar(PasoHistorial::Clase::Barrido, std::move(cambios));
    documento_->sesion_ = nullptr;
    documento_->bloqueo_.SoltarBarrido();
}

QString SesionBarrido::Ruta() const {
    return documento_->Ruta();
}

void SesionBarrido::InsertarEntrada(const QByteArray& nombre, const QByteArray& ip, const QByteArray& tipo) {
    documento_->Lista().InsertarEntrada(nombre, ip, tipo);
}

void SesionBarrido::InsertarVarias(std::vector<Entrada> entradas) {
    documento_->Lista().InsertarVarias(std::move(entradas));
}

// What its last save sets onto the entries of a file others changed meanwhile.
void SesionBarrido::EntradaComprobada(const QByteArray& nombre, const QByteArray& antes, const QByteArray& ip) {
    EfectosPendientes::Pendiente p{EfectosPendientes::Efecto::Direccion, {nombre, ip, {}}, {}};
    p.delBarrido = true;
    documento_->efectos_.Apuntar(std::move(p));
    if (antes != ip)
        cambios_.push_back({nombre, Entrada{nombre, antes, {}}, Entrada{nombre, ip, {}}});
}

void SesionBarrido::GuardarDatos() {
    documento_->GuardarDatos();
}

void SesionBarrido::VaciarLista() {
    documento_->Lista().Vaciar();
}

void SesionBarrido::RecargarLista() {
    cambios_.clear();
    documento_->efectos_.QuitarDelBarrido();
    documento_->Lista().Vaciar();
    documento_->CargarDatos();
}
