// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/IndiceNombres.h"

#include "hostlist/FilaLista.h"

#include <QHash>

#include <algorithm>
#include <utility>

// Finds, adds, replaces and removes rows by exact name in sixteen linear-probing tables. The top
// four bits of the hash pick the table and the low ones the first slot; from there every walk goes
// on circularly until it meets the name or an empty slot. Reservar keeps at least half the slots
// empty, so the walks end, and adding calls it before probing. Slots hold bare pointers: nothing
// here frees a row.
quint32 IndiceNombres::HashDe(QByteArrayView nombre) {
    const size_t h = qHash(nombre, size_t{0});
    return static_cast<quint32>(h ^ (h >> 32));
}

FilaLista* IndiceNombres::Buscar(QByteArrayView nombre, quint32 hash) const {
    const Tabla& t = tablas_[TablaDe(hash)];
    // With no slots the mask below would wrap round to the largest size_t.
    if (t.huecos.empty())
        return nullptr;
    const size_t mascara = t.huecos.size() - 1;
    for (size_t i = hash & mascara;; i = (i + 1) & mascara) {
        FilaLista* f = t.huecos[i];
        if (f == nullptr)
            return nullptr;
        // The stored hash is compared first, so names are read only when all 32 bits agree.
        if (f->hash == hash && f->Nombre() == nombre)
            return f;
    }
}

FilaLista* IndiceNombres::Poner(FilaLista* f) {
    Tabla& t = tablas_[TablaDe(f->hash)];
    // Room comes before the mask, since growing changes the table's size and moves its rows.
    Reservar(t, 1);
    const size_t mascara = t.huecos.size() - 1;
    for (size_t i = f->hash & mascara;; i = (i + 1) & mascara) {
        FilaLista*& hueco = t.huecos[i];
        if (hueco == nullptr) {
            hueco = f;
            ++t.usados;
            return nullptr;
        }
        if (hueco->hash == f->hash && hueco->Nombre() == f->Nombre())
            return std::exchange(hueco, f);
    }
}

void IndiceNombres::PonerVarias(size_t tabla, FilaLista* const* filas, size_t n, std::vector<FilaLista*>& sustituidas) {
    Tabla& t = tablas_[tabla];
    // Room for all n at once keeps the mask and slots fixed for the whole loop.
    Reservar(t, n);
    // A big table is read at random: each row's slot is fetched ahead, and the row already there a
    // little less far ahead, so the walk seldom waits for memory.
    constexpr size_t Hueco = 16;
    constexpr size_t Ocupante = 8;
    const size_t mascara = t.huecos.size() - 1;
    for (size_t k = 0; k < n; ++k) {
        if (k + Hueco < n)
            __builtin_prefetch(&t.huecos[filas[k + Hueco]->hash & mascara]);
        if (k + Ocupante < n)
            if (const FilaLista* ocupante = t.huecos[filas[k + Ocupante]->hash & mascara])
                __builtin_prefetch(ocupante);
        FilaLista* const f = filas[k];
        for (size_t i = f->hash & mascara;; i = (i + 1) & mascara) {
            FilaLista*& hueco = t.huecos[i];
            if (hueco == nullptr) {
                hueco = f;
                ++t.usados;
                break;
            }
            if (hueco->hash == f->hash && hueco->Nombre() == f->Nombre()) {
                // A name repeated within `filas` also ends here: the later row stays, the earlier
                // is given back.
                sustituidas.push_back(std::exchange(hueco, f));
                break;
            }
        }
    }
}

FilaLista* IndiceNombres::Quitar(QByteArrayView nombre, quint32 hash) {
    Tabla& t = tablas_[TablaDe(hash)];
    if (t.huecos.empty())
        return nullptr;
    const size_t mascara = t.huecos.size() - 1;
    size_t i = hash & mascara;
    for (;; i = (i + 1) & mascara) {
        if (t.huecos[i] == nullptr)
            return nullptr;
        if (t.huecos[i]->hash == hash && t.huecos[i]->Nombre() == nombre)
            break;
    }
    FilaLista* const quitada = t.huecos[i];
    // A bare gap would cut the run, and Buscar would stop at it before reaching rows further on.
    t.huecos[i] = nullptr;
    --t.usados;
    // Rows further on in the run move back into the gap unless their own place lies after it.
    for (size_t j = (i + 1) & mascara; t.huecos[j] != nullptr; j = (j + 1) & mascara) {
        const size_t sitio = t.huecos[j]->hash & mascara;
        // Gap 3, row at 5: own slot 4 stays, own slot 3 moves. Wrapped, gap 15, row at 1: own slot
        // 0 stays, 15 moves.
        const bool quieta = i <= j ? (i < sitio && sitio <= j) : (i < sitio || sitio <= j);
        if (!quieta) {
            t.huecos[i] = t.huecos[j];
            t.huecos[j] = nullptr;
            i = j;
        }
    }
    return quitada;
}

void IndiceNombres::Reservar(size_t tabla, size_t n) {
    Reservar(tablas_[tabla], n);
}

void IndiceNombres::Vaciar() {
    Tablas().swap(tablas_);
}

void IndiceNombres::Reservar(Tabla& t, size_t n) {
    // 8 used of 16 and one more gives 18 > 16, so the table doubles to 32.
    if ((t.usados + n) * 2 <= t.huecos.size())
        return;
    size_t tam = std::max<size_t>(t.huecos.size(), 16);
    while ((t.usados + n) * 2 > tam)
        tam *= 2;
    std::vector<FilaLista*> huecos(tam, nullptr);
    for (FilaLista* f : t.huecos)
        if (f != nullptr) {
            // Names held are already distinct, so the first empty slot will do and no name is
            // compared.
            size_t i = f->hash & (tam - 1);
            while (huecos[i] != nullptr)
                i = (i + 1) & (tam - 1);
            huecos[i] = f;
        }
    t.huecos = std::move(huecos);
}
