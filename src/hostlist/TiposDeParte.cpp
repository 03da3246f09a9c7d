// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/TiposDeParte.h"

#include <algorithm>

namespace {

// A part's table of types starts with room for 768, in 8 KiB: most lists have fewer.
constexpr size_t HuecosDeTipos = 1024;

} // namespace

void TiposDeParte::Crecer() {
    std::vector<std::pair<quint32, quint32>> viejos(std::max<size_t>(HuecosDeTipos, huecos_.size() * 2));
    viejos.swap(huecos_);
    const size_t mascara = huecos_.size() - 1;
    for (const auto& h : viejos)
        if (h.second != 0) {
            size_t r = hashes_[h.second - 1] & mascara;
            while (huecos_[r].second != 0)
                r = (r + 1) & mascara;
            huecos_[r] = h;
        }
}
