// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/TiposDeCarga.h"

#include "hostlist/FilaLista.h"
#include "hostlist/ListaPreparada.h"
#include "hostlist/Paralelo.h"

#include <QtGlobal>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>

namespace {

// Where a copy of a type lies: its part, and its place in that part's copies.
struct SitioTipo {
    quint32 parte;
    quint32 pos;
    bool operator==(const SitioTipo& o) const { return parte == o.parte && pos == o.pos; }
};

// Each part's place of each of its copies: written for every copy before it is read, so never
// cleared first (the copies of a list of many types are many, and this runs while the load is at
// its biggest).
using SitiosDeParte = std::unique_ptr<SitioTipo[]>;

// For each part's copies of its types (in the order the part met them), the copy the whole load
// keeps of that text: the earliest part's. The texts are shared out by their hashes' top bits
// among tables filled on several threads, each walking the parts in order, so the copy kept is the
// one a single pass would keep.
std::vector<SitiosDeParte> UnaCopiaPorTexto(const std::vector<std::vector<QByteArray>>& tipos,
                                            const std::vector<std::vector<size_t>>& hashes) {
    constexpr size_t NumTablas = 16;
    const auto tablaDe = [](size_t hash) { return hash >> (sizeof(size_t) * 8 - 4); };
    const size_t partes = tipos.size();
    std::vector<SitiosDeParte> unico(partes);
    // Each table's copies, part by part and in each part's order, in one array: each part counts
    // its own for each table, then writes them where those counts say.
    std::vector<std::array<size_t, NumTablas>> cuantos(partes);
    EnParalelo(partes, 1, [&](size_t, size_t desde, size_t hasta) {
        for (size_t h = desde; h < hasta; ++h) {
            unico[h].reset(new SitioTipo[hashes[h].size()]);
            cuantos[h].fill(0);
            for (const size_t hash : hashes[h])
                ++cuantos[h][tablaDe(hash)];
        }
    });
    std::array<size_t, NumTablas + 1> desdeTabla{};
    std::vector<std::array<size_t, NumTablas>> desdeParte(partes);
    size_t total = 0;
    for (size_t tabla = 0; tabla < NumTablas; ++tabla) {
        desdeTabla[tabla] = total;
        for (size_t h = 0; h < partes; ++h) {
            desdeParte[h][tabla] = total;
            total += cuantos[h][tabla];
        }
    }
    desdeTabla[NumTablas] = total;
    const std::unique_ptr<SitioTipo[]> copias(new SitioTipo[total]);
    EnParalelo(partes, 1, [&](size_t, size_t desde, size_t hasta) {
        for (size_t h = desde; h < hasta; ++h) {
            std::array<size_t, NumTablas>& siguiente = desdeParte[h];
            for (size_t k = 0; k < hashes[h].size(); ++k)
                copias[siguiente[tablaDe(hashes[h][k])]++] = {static_cast<quint32>(h), static_cast<quint32>(k)};
        }
    });
    EnParalelo(NumTablas, 1, [&](size_t, size_t desde, size_t hasta) {
        for (size_t tabla = desde; tabla < hasta; ++tabla) {
            const size_t primera = desdeTabla[tabla];
            const size_t cuenta = desdeTabla[tabla + 1] - primera;
            // At most three quarters full: a table of a list of many types holds tens of thousands.
            size_t tam = 16;
            while (tam * 3 < cuenta * 4)
                tam *= 2;
            // The copy kept, by its place among the table's copies plus one (0: free), beside its
            // hash's low bits: most slots met are told apart without reading the copy.
            std::vector<std::pair<quint32, quint32>> huecos(tam, {0, 0});
            for (size_t c = 0; c < cuenta; ++c) {
                const SitioTipo& s = copias[primera + c];
                const size_t hash = hashes[s.parte][s.pos];
                const auto bajos = static_cast<quint32>(hash);
                const QByteArray& t = tipos[s.parte][s.pos];
                size_t r = (hash >> 32) & (tam - 1);
                for (; huecos[r].second != 0; r = (r + 1) & (tam - 1)) {
                    if (huecos[r].first != bajos)
                        continue;
                    const SitioTipo& o = copias[primera + huecos[r].second - 1];
                    if (hashes[o.parte][o.pos] == hash && tipos[o.parte][o.pos] == t)
                        break;
                }
                if (huecos[r].second == 0)
                    huecos[r] = {bajos, static_cast<quint32>(c + 1)};
                unico[s.parte][s.pos] = copias[primera + huecos[r].second - 1];
            }
        }
    });
    return unico;
}

} // namespace

void UnaCopiaDeCadaTipo(std::vector<std::vector<QByteArray>>& tipos, std::vector<std::vector<size_t>>& hashes,
                        const std::vector<std::pair<size_t, size_t>>& tramos, FilaLista* filas, ListaPreparada& lista,
                        const std::function<void()>& conTipos) {
    const size_t partes = tipos.size();
    std::vector<SitiosDeParte> unico;
    if (partes > 1) {
        unico = UnaCopiaPorTexto(tipos, hashes);
    } else {
        unico.emplace_back(new SitioTipo[tipos[0].size()]);
        for (quint32 k = 0; k < tipos[0].size(); ++k)
            unico[0][k] = {0, k};
    }
    // Their room goes before the store needs its own.
    std::vector<std::vector<size_t>>().swap(hashes);
    const auto propia = [&unico](size_t h, size_t k) {
        return unico[h][k] == SitioTipo{static_cast<quint32>(h), static_cast<quint32>(k)};
    };
    // Each part's kept types' places in the store (only those are ever read).
    std::vector<std::unique_ptr<quint32[]>> enAlmacen(partes);
    std::vector<size_t> antes(partes + 1, 0);
    EnParalelo(partes, 1, [&](size_t, size_t desde, size_t hasta) {
        for (size_t h = desde; h < hasta; ++h) {
            enAlmacen[h].reset(new quint32[tipos[h].size()]);
            quint32 propios = 0;
            for (size_t k = 0; k < tipos[h].size(); ++k)
                if (propia(h, k))
                    enAlmacen[h][k] = propios++;
            antes[h + 1] = propios;
        }
    });
    for (size_t h = 0; h < partes; ++h)
        antes[h + 1] += antes[h];
    auto almacen = std::make_unique<std::deque<QByteArray>>(antes[partes]);
    EnParalelo(partes, 1, [&](size_t, size_t desde, size_t hasta) {
        for (size_t h = desde; h < hasta; ++h) {
            const std::vector<QByteArray>& vistas = tipos[h];
            for (size_t k = 0; k < vistas.size(); ++k)
                if (propia(h, k))
                    (*almacen)[antes[h] + enAlmacen[h][k]] = QByteArray(vistas[k].constData(), vistas[k].size());
        }
    });
    std::deque<QByteArray>& copias = *almacen;
    lista.tiposEnOrden.reserve(copias.size());
    for (const QByteArray& t : copias)
        lista.tiposEnOrden.push_back(&t);
    lista.tipos.push_back(std::move(almacen));
    // The views go before the rows are pointed into the store, which needs only where each part's
    // began (as numbers: their room is let go).
    std::vector<std::pair<std::uintptr_t, size_t>> vistasDe(partes);
    for (size_t h = 0; h < partes; ++h)
        vistasDe[h] = {reinterpret_cast<std::uintptr_t>(tipos[h].data()), tipos[h].size()};
    std::vector<std::vector<QByteArray>>().swap(tipos);
    conTipos();
    EnParalelo(partes, 1, [&](size_t, size_t desde, size_t hasta) {
        for (size_t h = desde; h < hasta; ++h) {
            const auto [inicio, cuantas] = vistasDe[h];
            std::vector<const QByteArray*> destinos(cuantas);
            for (size_t k = 0; k < cuantas; ++k) {
                const SitioTipo& s = unico[h][k];
                destinos[k] = &copias[antes[s.parte] + enAlmacen[s.parte][s.pos]];
            }
            for (size_t i = tramos[h].first; i < tramos[h].second; ++i)
                filas[i].tipo =
                    destinos[(reinterpret_cast<std::uintptr_t>(filas[i].tipo) - inicio) / sizeof(QByteArray)];
        }
    });
}
