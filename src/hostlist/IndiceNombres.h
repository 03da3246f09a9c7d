#pragma once

#include "hostlist/Paralelo.h"

#include <QByteArray>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

struct FilaLista;

// The rows of the server list by name (exact bytes), and their owner: open addressing in sixteen
// tables chosen by the top bits of the hash, so a big load fills them on several threads at once,
// each thread tables of its own.
class IndiceNombres {
public:
    static constexpr size_t NumTablas = 16;
    static size_t TablaDe(size_t hash) { return hash >> (sizeof(size_t) * 8 - 4); }
    static size_t HashDe(const QByteArray& nombre);

    IndiceNombres() = default;
    ~IndiceNombres();
    IndiceNombres(const IndiceNombres&) = delete;
    IndiceNombres& operator=(const IndiceNombres&) = delete;

    FilaLista* Buscar(const QByteArray& nombre, size_t hash) const;
    // Takes the row; gives back the row of the same name it replaces, if any, now the caller's.
    // Rows of different tables may be put from different threads at once.
    FilaLista* Poner(FilaLista* f);
    // Gives back the row of that name, no longer held.
    std::unique_ptr<FilaLista> Quitar(const QByteArray& nombre, size_t hash);
    // Room for n more rows in table `tabla` without growing.
    void Reservar(size_t tabla, size_t n);

    // Frees every row. A big list is freed behind the caller's back, on the workers: a reload
    // after emptying need not wait for it. The rows are nobody's by then.
    void Vaciar();

private:
    struct Tabla {
        std::vector<FilaLista*> huecos; // a power of two, at most half used
        size_t usados = 0;
    };
    using Tablas = std::array<Tabla, NumTablas>;

    static void Reservar(Tabla& t, size_t n);
    static void Liberar(Tablas& tablas, bool enParalelo);

    Tablas tablas_;
    Encargo liberador_; // the rows of the last emptying, until they are freed
};
