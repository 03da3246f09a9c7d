// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/TipoGuardado.h"

#include <QtGlobal>

#include <array>
#include <cstddef>
#include <utility>

// The stored types met lately, by the address and length of their bytes. Entries loaded together
// share one copy of each type, so bytes met again at the same address were decided already, and a
// glance here spares a hash and a compare of the text.
class Recientes {
public:
    bool Contiene(TipoGuardado t) const {
        const auto& v = vistos_[Hueco(t)];
        return v.first == t.Direccion() && v.second == t.Largo();
    }
    void Recordar(TipoGuardado t) { vistos_[Hueco(t)] = {t.Direccion(), t.Largo()}; }
    // Whether the text was met lately; remembers it.
    bool Visto(TipoGuardado t) {
        if (Contiene(t))
            return true;
        Recordar(t);
        return false;
    }

private:
    // Lists have few types, and a thousand slots hold them all with room to spare; a list of many
    // types only misses more often here, and each miss costs one look-up as if this were not here.
    static constexpr size_t NumHuecos = 1024;
    static size_t Hueco(TipoGuardado t) { return (reinterpret_cast<quintptr>(t.Direccion()) >> 4) % NumHuecos; }

    std::array<std::pair<const char*, qsizetype>, NumHuecos> vistos_{};
};
