// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/Entrada.h"
#include "hostlist/OrdenarPares.h"
#include "hostlist/Paralelo.h"

#include <cstddef>
#include <vector>

// Records given one by one, shared out among the threads as a text's parts are (RegistrosDeTexto's
// way, for a load).
class RegistrosDeVector {
public:
    explicit RegistrosDeVector(const std::vector<RegistroVista>& registros)
        : registros_(registros), partes_(PartesParalelas(registros.size(), OrdenDeFilas::FilasPorHilo)) {}
    size_t Cuenta() const { return registros_.size(); }
    size_t Partes() const { return partes_; }
    // Multiplying before dividing spreads the remainder over the parts and makes part Partes()
    // begin at Cuenta(): 10 records in 3 parts begin at 0, 3 and 6, and end at 10.
    size_t PrimeroDe(size_t parte) const { return registros_.size() * parte / partes_; }

    class Recorrido {
    public:
        Recorrido(const RegistroVista* p, const RegistroVista* fin) : p_(p), fin_(fin) {}
        // At the end of the part `r` is left as it was, so only a true result means a new record.
        bool Siguiente(RegistroVista& r) {
            if (p_ == fin_)
                return false;
            r = *p_++;
            return true;
        }

    private:
        const RegistroVista* p_;
        const RegistroVista* fin_;
    };
    // `parte` must be below Partes(), since its end is read as the next part's beginning.
    Recorrido Recorrer(size_t parte) const {
        return {registros_.data() + PrimeroDe(parte), registros_.data() + PrimeroDe(parte + 1)};
    }

private:
    // Held by reference: the vector must outlive this object, and growing it may leave a
    // Recorrido's pointers dangling.
    const std::vector<RegistroVista>& registros_;
    const size_t partes_;
};
