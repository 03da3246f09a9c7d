// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/Claves.h"

#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <vector>

class Colacion;
struct FilaLista;

// A list's rows put in order under another sort mode, apart from the list and on any thread: the
// rows and their texts stay where they are and are only read, the name index is not touched, and
// what comes out is the new order and each row's first eight bytes of key under it, twelve bytes a
// row while it lasts. Made on the list's thread (ListaEntradas::NuevoReorden), which puts the order
// in (ListaEntradas::PonerOrden) if the list has not changed meanwhile.
class Reorden {
public:
    // `filas` in list order; `guarda` keeps their blocks alive should the list let them go first;
    // `cambios` is how the list tells whether it changed since. The collator is copied here.
    // `bloques` are the blocks the rows lie in.
    Reorden(const std::vector<FilaLista*>& filas, const std::vector<const FilaLista*>& bloques,
            const Colacion& colacion, Orden modo, std::shared_ptr<const void> guarda, quint64 cambios);
    ~Reorden();
    Reorden(Reorden&&) noexcept;
    Reorden& operator=(Reorden&&) noexcept;

    // The order a fresh load under the mode would give these rows. Once, on one thread at a time.
    void Ordenar();

    Orden Modo() const { return modo_; }
    quint64 Cambios() const { return cambios_; }
    size_t Cuenta() const { return n_; }
    // Whether it ordered by the rows' addresses' bytes.
    bool PorDirecciones() const { return porDirecciones_; }
    // Once ordered, the row at each place and the first eight bytes of its key under the new mode.
    FilaLista* FilaEn(size_t i) const;
    quint64 PrefijoEn(size_t i) const;

    // A row's place and eight bytes of its key: a row is known by its number among the rows of the
    // blocks it lies in, so a million of these take 12 MB.
    struct Puesto;

private:
    struct Bloque {
        const FilaLista* inicio;
        size_t primera; // the number of its first row
    };
    // Rows whose keys agree on their first `leidos` bytes; a re-sort may list a hundred thousand.
    struct Tramo {
        Tramo(size_t d, size_t h, size_t l, bool con = false)
            : desde(static_cast<quint32>(d)), hasta(static_cast<quint32>(h)), leidos(static_cast<quint32>(l)),
              conPalabras(con) {}
        quint32 desde, hasta, leidos;
        bool conPalabras; // its rows have their words from `leidos` already
    };
    FilaLista* Fila(quint32 numero) const;
    void OrdenarTramo(const Tramo& tramo, std::vector<Tramo>& grandes);
    static std::vector<size_t> Repartir(Puesto* p, size_t n);
    size_t Compartidos(size_t desde, size_t hasta, size_t leidos) const;
    void OrdenarPequenos(const std::vector<Tramo>& grupos);
    void OrdenarSolo(const Tramo& grupo, const Colacion& colacion) const;
    void OrdenarPorPalabras(const Tramo& tramo, const Colacion& colacion, std::vector<Tramo>& empatados) const;
    void OrdenarEnteros(size_t desde, size_t hasta, const Colacion& colacion) const;
    quint64 Palabra(const Puesto& p, const Colacion& colacion, size_t leidos) const;
    void Palabras(const Puesto& p, const Colacion& colacion, size_t leidos, quint64* palabras, size_t cuantas) const;
    bool PalabrasPorDireccion();
    void EnMemoria();
    void PonerPrimeras();
    const Colacion& ColacionDe(size_t h) const;

    Orden modo_;
    size_t n_;
    std::vector<Bloque> bloques_; // by address
    size_t numerados_ = 0;        // the numbers the blocks give out
    std::unique_ptr<Puesto[]> puestos_;
    std::unique_ptr<Colacion> colacion_;
    std::vector<std::unique_ptr<Colacion>> copias_;
    struct Empate {
        quint32 desde, hasta;
        quint64 palabra;
    };
    std::vector<Empate> primeras_; // the runs tied on their first word, and that word
    // By address, every key begun by a whole address the collator orders by its digits: the words
    // are that address's bytes and then the rest's key, and each row's own first word comes last.
    bool porDirecciones_ = false;
    std::shared_ptr<const void> guarda_;
    quint64 cambios_;
};
