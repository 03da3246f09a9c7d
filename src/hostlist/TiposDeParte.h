// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

// Each type a part meets once, for its rows to point to while the load lasts, with the hash of each
// one's bytes, in the order the part met them. They are views of the records' bytes: the load keeps
// copies of only those it keeps, after all parts are read. Their room, and their hashes', is
// reserved for every record of the part, so they never move (only the pages used are ever touched,
// and no slack of growing is), and a row's type tells its place among them. They are filled here and handed over when
// the part is done: the vectors given lie side by side with the other parts', and writing to them at every new type
// would pass their cache lines from core to core.
class TiposDeParte {
public:
    TiposDeParte(std::vector<QByteArray>& vistas, std::vector<size_t>& hashes, size_t registros)
        : destinoVistas_(vistas), destinoHashes_(hashes) {
        vistas_.reserve(registros);
        hashes_.reserve(registros);
    }
    ~TiposDeParte() {
        // Moved, the views stay where the rows point.
        destinoVistas_ = std::move(vistas_);
        destinoHashes_ = std::move(hashes_);
    }
    TiposDeParte(const TiposDeParte&) = delete;
    TiposDeParte& operator=(const TiposDeParte&) = delete;

    // The part's view of that text, made when first met.
    const QByteArray* Tipo(QByteArrayView texto) {
        const size_t hash = HashDe(texto);
        if ((vistas_.size() + 1) * 4 > huecos_.size() * 3)
            Crecer();
        const size_t mascara = huecos_.size() - 1;
        size_t r = hash & mascara;
        for (; huecos_[r].second != 0; r = (r + 1) & mascara)
            if (huecos_[r].first == static_cast<quint32>(hash >> 32)) {
                const QByteArray& visto = vistas_[huecos_[r].second - 1];
                // An empty type's view may have no bytes at all: memcmp wants a pointer.
                if (visto.size() == texto.size() &&
                    (texto.isEmpty() ||
                     std::memcmp(visto.constData(), texto.data(), static_cast<size_t>(texto.size())) == 0))
                    return &visto;
            }
        Q_ASSERT(vistas_.size() < vistas_.capacity());
        vistas_.push_back(QByteArray::fromRawData(texto.data(), texto.size()));
        hashes_.push_back(hash);
        huecos_[r] = {static_cast<quint32>(hash >> 32), static_cast<quint32>(vistas_.size())};
        return &vistas_.back();
    }

private:
    // At each record of a load, so here, inline: words of eight bytes multiplied in, then mixed, so
    // both ends of it spread (the tables take the low bits, the load's one copy of each the top ones).
    static size_t HashDe(QByteArrayView texto) {
        constexpr quint64 Mezcla = 0xbf58476d1ce4e5b9ull;
        quint64 h = 0x9e3779b97f4a7c15ull ^ static_cast<quint64>(texto.size());
        const char* p = texto.data();
        auto quedan = static_cast<size_t>(texto.size());
        for (; quedan >= 8; p += 8, quedan -= 8) {
            quint64 palabra;
            std::memcpy(&palabra, p, 8);
            h = (h ^ palabra) * Mezcla;
            h ^= h >> 31;
        }
        if (quedan > 0) {
            quint64 palabra = 0;
            std::memcpy(&palabra, p, quedan);
            h = (h ^ palabra) * Mezcla;
        }
        h ^= h >> 29;
        h *= 0x94d049bb133111ebull;
        return static_cast<size_t>(h ^ (h >> 32));
    }
    void Crecer();

    std::vector<QByteArray>& destinoVistas_;
    std::vector<size_t>& destinoHashes_;
    std::vector<QByteArray> vistas_;
    std::vector<size_t> hashes_;
    // A power of two, at most three quarters used (a part of a list of many types holds tens of
    // thousands, on every core at once while the list replaced is still held): the hash's high
    // bits and the view's place + 1 (0: free).
    std::vector<std::pair<quint32, quint32>> huecos_;
};
