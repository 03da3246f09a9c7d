// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <array>
#include <cstddef>
#include <utility>

// The texts met lately, by the address and length of their bytes. Entries loaded together share
// one copy of each type, so bytes met again at the same address were decided already, and a glance
// here spares a hash and a compare of the text.
class Recientes {
public:
    bool Contiene(const QByteArray& t) const {
        const auto& v = vistos_[Hueco(t)];
        return v.first == t.constData() && v.second == t.size();
    }
    void Anotar(const QByteArray& t) { vistos_[Hueco(t)] = {t.constData(), t.size()}; }
    // Whether the text was met lately; notes it.
    bool Visto(const QByteArray& t) {
        if (Contiene(t))
            return true;
        Anotar(t);
        return false;
    }

private:
    // Lists have few types, and a thousand slots hold them all with room to spare; a list of many
    // types only misses more often here, and each miss costs one look-up as if this were not here.
    static constexpr size_t NumHuecos = 1024;
    static size_t Hueco(const QByteArray& t) { return (reinterpret_cast<quintptr>(t.constData()) >> 4) % NumHuecos; }

    std::array<std::pair<const char*, qsizetype>, NumHuecos> vistos_{};
};
