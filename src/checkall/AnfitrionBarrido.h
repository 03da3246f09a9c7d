// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/Entrada.h"

#include <QByteArray>

#include <vector>

// What a sweep needs of the list it refills, and nothing more.
class AnfitrionBarrido {
public:
    virtual ~AnfitrionBarrido() = default;
    virtual void InsertarEntrada(const QByteArray& nombre, const QByteArray& ip, const QByteArray& tipo) = 0;
    // Many at once, leaving the list as one call each would.
    virtual void InsertarVarias(std::vector<Entrada> entradas) {
        for (const Entrada& e : entradas)
            InsertarEntrada(e.nombre, e.ip, e.tipo);
    }
    virtual void GuardarDatos() = 0; // throws EInOutError
    virtual void VaciarLista() = 0;
    virtual void RecargarLista() = 0; // empties the list and loads the data file again
};
