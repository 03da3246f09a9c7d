// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/Entrada.h"

#include <QByteArray>
#include <QString>

#include <vector>

// What a sweep needs of the list it refills, and nothing more. The document's is its sweep session.
class AnfitrionBarrido {
public:
    virtual ~AnfitrionBarrido() = default;
    // The data file the list is saved in: the sweep reads its entries from it.
    virtual QString Ruta() const = 0;
    virtual void InsertarEntrada(const QByteArray& nombre, const QByteArray& ip, const QByteArray& tipo) = 0;
    // Many at once, leaving the list as one call each would.
    virtual void InsertarVarias(std::vector<Entrada> entradas) {
        for (const Entrada& e : entradas)
            InsertarEntrada(e.nombre, e.ip, e.tipo);
    }
    // The entry just put back was looked up: `antes` is its address when the sweep began, `ip` the one found.
    virtual void EntradaComprobada(const QByteArray& nombre, const QByteArray& antes, const QByteArray& ip) {
        (void)nombre;
        (void)antes;
        (void)ip;
    }
    virtual void GuardarDatos() = 0; // throws EInOutError
    virtual void VaciarLista() = 0;
    virtual void RecargarLista() = 0; // empties the list and loads the data file again
};
