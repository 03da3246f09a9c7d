// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/TiposDeCarga.h"

#include "hostlist/FilaLista.h"
#include "hostlist/ListaPreparada.h"
#include "hostlist/Paralelo.h"

#include <QtGlobal>

#include <array>
#include <deque>
#include <memory>

namespace {

// Where a copy of a type lies: its part, and its place in that part's copies.
struct SitioTipo {
    quint32 parte;
    quint32 pos;
    bool operator==(const SitioTipo& o) const { return parte == o.parte && pos == o.pos; }
};

// For each part's copies of its types (in the order the part met them), the copy the whole load
// keeps of that text: the earliest part's. The texts are shared out by their hashes' top bits
// among tables filled on several threads, each walking the parts in order, so the copy kept is the
// one a single pass would keep.
std::vector<std::vector<SitioTipo>> UnaCopiaPorTexto(const std::vector<std::vector<QByteArray>>& tipos,
                                                     const std::vector<std::vector<size_t>>& hashes) {
    constexpr size_t NumTablas = 16;
    const auto tablaDe = [](size_t hash) { return hash >> (sizeof(size_t) * 8 - 4); };
    std::vector<std::vector<SitioTipo>> unico(tipos.size());
    for (size_t h = 0; h < tipos.size(); ++h)
        unico[h].resize(tipos[h].size());
    // Each table's copies, part by part and in each part's order, in room counted first: the
    // copies of a list of many types are many, and this runs while the load is at its biggest.
    std::array<size_t, NumTablas> cuantos{};
    for (const std::vector<size_t>& deParte : hashes)
        for (const size_t hash : deParte)
            ++cuantos[tablaDe(hash)];
    std::array<std::vector<SitioTipo>, NumTablas> deTabla;
    for (size_t tabla = 0; tabla < NumTablas; ++tabla)
        deTabla[tabla].reserve(cuantos[tabla]);
    for (size_t h = 0; h < tipos.size(); ++h)
        for (size_t k = 0; k < hashes[h].size(); ++k)
            deTabla[tablaDe(hashes[h][k])].push_back({static_cast<quint32>(h), static_cast<quint32>(k)});
    EnParalelo(NumTablas, 1, [&](size_t, size_t desde, size_t hasta) {
        for (size_t tabla = desde; tabla < hasta; ++tabla) {
            const std::vector<SitioTipo>& copias = deTabla[tabla];
            size_t tam = 16;
            while (tam < copias.size() * 2)
                tam *= 2;
            // The copy kept, by its place among the table's copies plus one (0: free).
            std::vector<quint32> huecos(tam, 0);
            for (size_t c = 0; c < copias.size(); ++c) {
                const SitioTipo& s = copias[c];
                const size_t hash = hashes[s.parte][s.pos];
                const QByteArray& t = tipos[s.parte][s.pos];
                size_t r = hash & (tam - 1);
                for (; huecos[r] != 0; r = (r + 1) & (tam - 1)) {
                    const SitioTipo& o = copias[huecos[r] - 1];
                    if (hashes[o.parte][o.pos] == hash && tipos[o.parte][o.pos] == t)
                        break;
                }
                if (huecos[r] == 0)
                    huecos[r] = static_cast<quint32>(c + 1);
                unico[s.parte][s.pos] = copias[huecos[r] - 1];
            }
        }
    });
    return unico;
}

} // namespace

void UnaCopiaDeCadaTipo(std::vector<std::vector<QByteArray>>& tipos, const std::vector<std::vector<size_t>>& hashes,
                        const std::vector<std::pair<size_t, size_t>>& tramos, FilaLista* filas, ListaPreparada& lista,
                        const std::function<void()>& conTipos) {
    const size_t partes = tipos.size();
    std::vector<std::vector<SitioTipo>> unico;
    if (partes > 1) {
        unico = UnaCopiaPorTexto(tipos, hashes);
    } else {
        unico.resize(1);
        for (quint32 k = 0; k < tipos[0].size(); ++k)
            unico[0].push_back({0, k});
    }
    const auto propia = [&unico](size_t h, size_t k) {
        return unico[h][k] == SitioTipo{static_cast<quint32>(h), static_cast<quint32>(k)};
    };
    // Each part's kept types' places in the store.
    std::vector<std::vector<quint32>> enAlmacen(partes);
    std::vector<size_t> antes(partes + 1, 0);
    EnParalelo(partes, 1, [&](size_t, size_t desde, size_t hasta) {
        for (size_t h = desde; h < hasta; ++h) {
            enAlmacen[h].resize(unico[h].size());
            quint32 propios = 0;
            for (size_t k = 0; k < unico[h].size(); ++k)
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
    conTipos();
    EnParalelo(partes, 1, [&](size_t, size_t desde, size_t hasta) {
        for (size_t h = desde; h < hasta; ++h) {
            const std::vector<QByteArray>& vistas = tipos[h];
            std::vector<const QByteArray*> destinos(vistas.size());
            for (size_t k = 0; k < vistas.size(); ++k) {
                const SitioTipo& s = unico[h][k];
                destinos[k] = &copias[antes[s.parte] + enAlmacen[s.parte][s.pos]];
            }
            for (size_t i = tramos[h].first; i < tramos[h].second; ++i)
                filas[i].tipo = destinos[static_cast<size_t>(filas[i].tipo - vistas.data())];
        }
    });
    tipos.clear();
}
