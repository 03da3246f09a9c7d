// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/OrdenDeFilas.h"
#include "hostlist/Paralelo.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <vector>

// A load's rows sorted as pairs of their first words of sort key and the row, on the workers.
namespace OrdenDeFilas {

// A row's prefix and its share of the sort's comparisons cost some tenths of a microsecond: a
// share of 8,192 rows, some milliseconds of work, is worth handing to a worker. A smaller load is
// sorted here.
inline constexpr size_t FilasPorHilo = 8192;
// A row tied with others costs a microsecond or more (its key's next bytes, or comparisons): 1,024
// of them are worth a worker.
inline constexpr size_t EmpatadasPorHilo = 1024;
// Rows tied on those words are told apart by their keys' next bytes, each row's costing about what
// a few comparisons do: a group of this many rows or fewer is sorted by comparisons.
inline constexpr size_t PocasParaOtraRonda = 4;

// A row with the first bytes of its sort key beside it, so sorting and merging seldom look at the
// row: eight bytes hold only a few characters' weights, and names sharing their first characters
// would leave most comparisons to the collator.
struct Par {
    quint64 prefijo;
    std::array<quint64, PalabrasDeCarga> siguientes;
    void* fila;
};

inline bool MismasPalabras(const Par& a, const Par& b) {
    return a.prefijo == b.prefijo && a.siguientes == b.siguientes;
}

// The order of the words, and for equal words the rows' places, which is no order of the list's
// but makes every row distinct: a merge then cuts its runs evenly however many rows tie.
inline bool PorPalabras(const Par& a, const Par& b) {
    if (a.prefijo != b.prefijo)
        return a.prefijo < b.prefijo;
    for (size_t w = 0; w < PalabrasDeCarga; ++w)
        if (a.siguientes[w] != b.siguientes[w])
            return a.siguientes[w] < b.siguientes[w];
    return std::less<const void*>()(a.fila, b.fila);
}

// Words ending in a zero byte reach past the end of the key: ICU's keys hold no zero byte of their own.
inline bool ClaveAcabada(const Par& p) {
    return (p.siguientes.back() & 0xFF) == 0;
}

// Sorts [primero, ultimo) in parts on the workers, then merges the parts pairwise, in parallel too.
template <typename Menor>
void OrdenarEnPartes(std::vector<Par>::iterator primero, std::vector<Par>::iterator ultimo, Menor menor) {
    const auto n = static_cast<size_t>(ultimo - primero);
    std::array<std::ptrdiff_t, MaxPartes + 1> cortes;
    cortes.fill(static_cast<std::ptrdiff_t>(n));
    const size_t partes = EnParalelo(n, FilasPorHilo, [&](size_t h, size_t desde, size_t hasta) {
        std::sort(primero + static_cast<std::ptrdiff_t>(desde), primero + static_cast<std::ptrdiff_t>(hasta), menor);
        cortes[h] = static_cast<std::ptrdiff_t>(desde);
    });
    std::sort(cortes.begin(), cortes.begin() + static_cast<std::ptrdiff_t>(partes));
    for (size_t paso = 1; paso < partes; paso *= 2)
        EnParalelo((partes + 2 * paso - 1) / (2 * paso), 1, [&](size_t, size_t desde, size_t hasta) {
            for (size_t p = desde; p < hasta; ++p) {
                const size_t a = p * 2 * paso;
                const size_t medio = a + paso;
                if (medio < partes)
                    std::inplace_merge(primero + cortes[a], primero + cortes[medio],
                                       primero + cortes[std::min(a + 2 * paso, partes)], menor);
            }
        });
}

// Rows sorted by their words alone are put in the whole order: each group of rows with equal words
// is sorted by the next bytes of their sort keys, and so on while the keys go on, so names sharing
// long beginnings are told apart by their keys' bytes and not each time by the collator. Rows whose
// keys are equal to the end are left to the whole comparison. palabrasEn(h)(par, desde) puts the
// bytes of the row's key from `desde` on into the par's words; menorEn(h) is the whole comparison.
template <typename PalabrasEn, typename MenorEn> class OrdenEmpates {
public:
    OrdenEmpates(std::vector<Par>& pares, PalabrasEn palabrasEn, MenorEn menorEn)
        : pares_(pares), palabrasEn_(palabrasEn), menorEn_(menorEn) {}

    void Ordenar() {
        // A run belongs to the part its first row falls in.
        EnParalelo(pares_.size(), FilasPorHilo, [&](size_t h, size_t desde, size_t hasta) {
            size_t i = desde;
            while (i > 0 && i < hasta && MismasPalabras(pares_[i - 1], pares_[i]))
                ++i;
            Apartar(h, i, hasta, pares_.size());
        });
        for (size_t leidos = BytesPorPar; Ronda(leidos);)
            leidos += BytesPorPar;
    }

private:
    struct Grupo {
        size_t desde, hasta;
        // Ordered by the whole comparison: the keys ended within the words, or the group is so
        // small that comparing its rows costs less than their keys' next bytes.
        bool porComparacion;
    };
    static constexpr size_t BytesPorPar = sizeof(Par::prefijo) + sizeof(Par::siguientes); // of key, in its words

    // The runs of equal words that start in [desde, hasta) and end by `fin`, for the next round.
    void Apartar(size_t h, size_t desde, size_t hasta, size_t fin) {
        for (size_t i = desde; i < hasta;) {
            size_t j = i + 1;
            while (j < fin && MismasPalabras(pares_[i], pares_[j]))
                ++j;
            if (j - i > 1)
                porParte_[h].push_back({i, j, j - i <= PocasParaOtraRonda || ClaveAcabada(pares_[i])});
            i = j;
        }
    }

    // Rows in the groups before each: the groups' rows are shared out evenly.
    static std::vector<size_t> FilasAntes(const std::vector<Grupo>& grupos) {
        std::vector<size_t> antes(grupos.size() + 1, 0);
        for (size_t g = 0; g < grupos.size(); ++g)
            antes[g + 1] = antes[g] + (grupos[g].hasta - grupos[g].desde);
        return antes;
    }

    // The groups put aside, the key read `leidos` bytes far; false when none is left.
    bool Ronda(size_t leidos) {
        conPalabras_.clear();
        enUnaParte_.clear();
        grandes_.clear();
        for (std::vector<Grupo>& deParte : porParte_) {
            for (const Grupo& g : deParte) {
                if (!g.porComparacion)
                    conPalabras_.push_back(g);
                (!g.porComparacion && g.hasta - g.desde >= 2 * FilasPorHilo ? grandes_ : enUnaParte_).push_back(g);
            }
            deParte.clear();
        }
        if (enUnaParte_.empty() && grandes_.empty())
            return false;
        SiguientesPalabras(leidos);
        OrdenarEnUnaParte();
        for (const Grupo& grupo : grandes_) {
            OrdenarEnPartes(pares_.begin() + static_cast<std::ptrdiff_t>(grupo.desde),
                            pares_.begin() + static_cast<std::ptrdiff_t>(grupo.hasta), PorPalabras);
            Apartar(0, grupo.desde, grupo.hasta, grupo.hasta);
        }
        return true;
    }

    void SiguientesPalabras(size_t leidos) {
        const std::vector<size_t> antes = FilasAntes(conPalabras_);
        EnParalelo(antes.back(), EmpatadasPorHilo, [&](size_t h, size_t desde, size_t hasta) {
            const auto palabras = palabrasEn_(h);
            size_t g = static_cast<size_t>(std::upper_bound(antes.begin(), antes.end(), desde) - antes.begin()) - 1;
            for (size_t e = desde; e < hasta; ++e) {
                while (antes[g + 1] <= e)
                    ++g;
                palabras(pares_[conPalabras_[g].desde + (e - antes[g])], leidos);
            }
        });
    }

    void OrdenarEnUnaParte() {
        const std::vector<size_t> antesEnUna = FilasAntes(enUnaParte_);
        EnParalelo(antesEnUna.back(), EmpatadasPorHilo, [&](size_t h, size_t desde, size_t hasta) {
            for (size_t g = static_cast<size_t>(std::lower_bound(antesEnUna.begin(), antesEnUna.end(), desde) -
                                                antesEnUna.begin());
                 g < enUnaParte_.size() && antesEnUna[g] < hasta; ++g) {
                const Grupo& grupo = enUnaParte_[g];
                const auto primero = pares_.begin() + static_cast<std::ptrdiff_t>(grupo.desde);
                const auto ultimo = pares_.begin() + static_cast<std::ptrdiff_t>(grupo.hasta);
                if (grupo.porComparacion) {
                    std::sort(primero, ultimo, menorEn_(h));
                } else {
                    std::sort(primero, ultimo, PorPalabras);
                    Apartar(h, grupo.desde, grupo.hasta, grupo.hasta);
                }
            }
        });
    }

    std::vector<Par>& pares_;
    PalabrasEn palabrasEn_;
    MenorEn menorEn_;
    std::array<std::vector<Grupo>, MaxPartes> porParte_;
    std::vector<Grupo> conPalabras_; // ordered by their next words
    std::vector<Grupo> enUnaParte_;  // sorted in one part each
    std::vector<Grupo> grandes_;     // by words, sorted on every worker
};

template <typename PalabrasEn, typename MenorEn>
void OrdenarEmpates(std::vector<Par>& pares, PalabrasEn palabrasEn, MenorEn menorEn) {
    OrdenEmpates<PalabrasEn, MenorEn>(pares, palabrasEn, menorEn).Ordenar();
}

} // namespace OrdenDeFilas
