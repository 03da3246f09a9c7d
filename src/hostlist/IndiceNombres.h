// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <vector>

struct FilaLista;

// The rows of the server list by name (exact bytes): open addressing in sixteen tables chosen by
// the top bits of the hash, so a big load fills them on several threads at once, each thread tables
// of its own. The rows are the list's.
class IndiceNombres {
public:
    static constexpr size_t NumTablas = 16;
    // A row keeps 32 bits of its name's hash: the top four choose the table, the low ones the slot.
    static size_t TablaDe(quint32 hash) { return hash >> 28; }
    static quint32 HashDe(QByteArrayView nombre);

    FilaLista* Buscar(QByteArrayView nombre, quint32 hash) const;
    // Gives back the row of the same name it replaces, if any. Rows of different tables may be put
    // from different threads at once.
    FilaLista* Poner(FilaLista* f);
    // Puts rows all of table `tabla` in turn, as Poner does; the rows they replace go to `sustituidas`.
    void PonerVarias(size_t tabla, FilaLista* const* filas, size_t n, std::vector<FilaLista*>& sustituidas);
    // Gives back the row of that name, no longer held here.
    FilaLista* Quitar(QByteArrayView nombre, quint32 hash);
    // Room for n more rows in table `tabla` without growing.
    void Reservar(size_t tabla, size_t n);

    // Forgets every row; the tables' room goes too.
    void Vaciar();

private:
    struct Tabla {
        std::vector<FilaLista*> huecos; // a power of two, at most half used
        size_t usados = 0;
    };
    using Tablas = std::array<Tabla, NumTablas>;

    static void Reservar(Tabla& t, size_t n);

    Tablas tablas_;
};
