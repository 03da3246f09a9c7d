// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/Ansi.h"

#include <QHash>
#include <QUrl>

#include <algorithm>

namespace {

// 0x80..0x9F; the undefined bytes keep their own value as C1 controls so they round-trip.
constexpr char16_t Alto[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Gives the byte 0 to 255 for a code unit, or -1 when the code page lacks it. Outside 0x80 to 0x9F
// the two codes agree, so only the rest needs the table.
int AByte(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    // Built from Alto on the first call that needs it, so both directions stay in step: 0x20AC
    // gives back 0x80.
    static const QHash<char16_t, int> inversa = [] {
        QHash<char16_t, int> h;
        for (int i = 0; i < 32; ++i)
            h.insert(Alto[i], 0x80 + i);
        return h;
    }();
    return inversa.value(c, -1);
}

} // namespace

char16_t CaracterAnsi(char byte) {
    // Plain char may be signed; without the cast, bytes from 0x80 up would compare as negative and
    // miss the table.
    const auto b = static_cast<unsigned char>(byte);
    return b >= 0x80 && b < 0xA0 ? Alto[b - 0x80] : char16_t(b);
}

QString AnsiAUnicode(const QByteArray& ansi) {
    // One byte gives exactly one code unit, so the size is known and the loop fills all of it.
    QString r(ansi.size(), Qt::Uninitialized);
    QChar* out = r.data();
    for (char ch : ansi) {
        const auto b = static_cast<unsigned char>(ch);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? Alto[b - 0x80] : char16_t(b));
    }
    return r;
}

QByteArray UnicodeAAnsi(const QString& texto) {
    QByteArray r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        const int b = AByte(c.unicode());
        r.append(static_cast<char>(b < 0 ? '?' : b));
    }
    return r;
}

bool RepresentableEnAnsi(const QString& texto) {
    for (QChar c : texto)
        if (AByte(c.unicode()) < 0)
            return false;
    return true;
}

std::optional<QByteArray> NombreAscii(const QByteArray& ansi) {
    if (std::all_of(ansi.begin(), ansi.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return ansi;
    QByteArray ace = QUrl::toAce(AnsiAUnicode(ansi));
    // An empty result from toAce means the name has no valid form.
    if (ace.isEmpty())
        return std::nullopt;
    return ace;
}
