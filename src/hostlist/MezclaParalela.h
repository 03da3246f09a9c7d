// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/Paralelo.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

// Merges the sorted runs [cortes[i], cortes[i + 1]) of v into one, pass after pass of merging
// neighbouring runs. Each pair of runs is cut into TrozosPorPar pieces by binary search, so the
// pieces of a pass are merged on several threads. Stable: of equal items those of the earlier run
// come first. menorEn(h) is the comparison part h uses (a collator is not to be shared), and
// menorEn(0) the one used here to cut.
template <typename T, typename MenorEn>
void MezclarTramos(std::vector<T>& v, std::vector<size_t> cortes, MenorEn menorEn) {
    // As many pieces a pair as a call has parts at most: the last pass, one pair, keeps them all busy.
    constexpr size_t TrozosPorPar = MaxPartes;
    std::vector<T> otro(v.size());
    while (cortes.size() > 2) {
        struct Pieza {
            size_t a0, a1, b0, b1, salida;
        };
        std::vector<Pieza> piezas;
        std::vector<size_t> siguientes{0};
        for (size_t i = 0; i + 1 < cortes.size(); i += 2) {
            const size_t a0 = cortes[i];
            const size_t a1 = cortes[i + 1];
            if (i + 2 >= cortes.size()) {
                piezas.push_back({a0, a1, a1, a1, a0});
                siguientes.push_back(a1);
                break;
            }
            const size_t b1 = cortes[i + 2];
            size_t pa = a0;
            size_t pb = a1;
            for (size_t k = 1; k <= TrozosPorPar; ++k) {
                const size_t qa = k == TrozosPorPar ? a1 : a0 + (a1 - a0) * k / TrozosPorPar;
                const size_t qb =
                    k == TrozosPorPar || qa == a1
                        ? b1
                        : static_cast<size_t>(std::lower_bound(v.begin() + static_cast<std::ptrdiff_t>(pb),
                                                               v.begin() + static_cast<std::ptrdiff_t>(b1), v[qa],
                                                               menorEn(0)) -
                                              v.begin());
                piezas.push_back({pa, qa, pb, qb, a0 + (pa - a0) + (pb - a1)});
                pa = qa;
                pb = qb;
            }
            siguientes.push_back(b1);
        }
        EnParalelo(piezas.size(), 1, [&](size_t h, size_t desde, size_t hasta) {
            const auto menor = menorEn(h);
            for (size_t k = desde; k < hasta; ++k) {
                const Pieza& p = piezas[k];
                const auto base = v.begin();
                std::merge(base + static_cast<std::ptrdiff_t>(p.a0), base + static_cast<std::ptrdiff_t>(p.a1),
                           base + static_cast<std::ptrdiff_t>(p.b0), base + static_cast<std::ptrdiff_t>(p.b1),
                           otro.begin() + static_cast<std::ptrdiff_t>(p.salida), menor);
            }
        });
        v.swap(otro);
        cortes = std::move(siguientes);
    }
}
