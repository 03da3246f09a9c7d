// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/Claves.h"
#include "hostlist/OrdenarPares.h"

#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <vector>

class Colacion;
struct FilaLista;

// A list's rows put in order under another sort mode, apart from the list and on any thread: the
// rows and their texts stay where they are and are only read, the name index is not touched, and
// what comes out is the new order and each row's first eight bytes of key under it, as the pairs a
// load sorts, one a row while it lasts. Made on the list's thread (ListaEntradas::NuevoReorden), which puts the order
// in (ListaEntradas::PonerOrden) if the list has not changed meanwhile.
class Reorden {
public:
    // `filas` in list order; `guarda` keeps their blocks alive should the list let them go first;
    // `cambios` is how the list tells whether it changed since. The collator is copied here.
    Reorden(const std::vector<FilaLista*>& filas, const Colacion& colacion, Orden modo,
            std::shared_ptr<const void> guarda, quint64 cambios);
    ~Reorden();
    Reorden(Reorden&&) noexcept;
    Reorden& operator=(Reorden&&) noexcept;

    // The order a fresh load under the mode would give these rows. Once, on one thread at a time.
    void Ordenar();

    Orden Modo() const { return modo_; }
    quint64 Cambios() const { return cambios_; }
    size_t Cuenta() const { return n_; }
    // Once ordered, the row at each place and the first eight bytes of its key under the new mode.
    FilaLista* FilaEn(size_t i) const { return static_cast<FilaLista*>(pares_[i].fila); }
    quint64 PrefijoEn(size_t i) const { return pares_[i].prefijo; }

private:
    Orden modo_;
    size_t n_;
    std::vector<OrdenDeFilas::Par> pares_;
    std::unique_ptr<Colacion> colacion_;
    std::shared_ptr<const void> guarda_;
    quint64 cambios_;
};
