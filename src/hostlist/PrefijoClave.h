// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <cstddef>
#include <string_view>

// Eight bytes of a sort key from `desde`, big-endian, zeros past its end: the order of these words
// is the byte order of the keys as far as they reach, so comparing them settles most comparisons
// without reading the keys.
inline quint64 PrefijoClave(std::string_view clave, size_t desde = 0) {
    quint64 r = 0;
    for (size_t i = desde; i < desde + 8; ++i)
        r = (r << 8) | (i < clave.size() ? static_cast<unsigned char>(clave[i]) : 0u);
    return r;
}
