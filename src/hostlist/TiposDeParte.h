// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QtGlobal>

#include <cstddef>
#include <utility>
#include <vector>

// Each type a part meets once, for its rows to point to while the load lasts, with the hash of each
// one's bytes, in the order the part met them. They are views of the records' bytes: the load keeps
// copies of only those it keeps, after all parts are read. Their room is reserved for every record
// of the part, so they never move (only the pages used are ever touched) and a row's type tells its
// place among them.
class TiposDeParte {
public:
    TiposDeParte(std::vector<QByteArray>& vistas, std::vector<size_t>& hashes, size_t registros)
        : vistas_(vistas), hashes_(hashes) {
        vistas_.reserve(registros);
    }
    // The part's view of that text, made when first met.
    const QByteArray* Tipo(QByteArrayView texto) {
        const size_t hash = qHash(texto, size_t{0});
        if ((vistas_.size() + 1) * 2 > huecos_.size())
            Crecer();
        const size_t mascara = huecos_.size() - 1;
        size_t r = hash & mascara;
        for (; huecos_[r].second != 0; r = (r + 1) & mascara)
            if (huecos_[r].first == static_cast<quint32>(hash) && vistas_[huecos_[r].second - 1] == texto)
                return &vistas_[huecos_[r].second - 1];
        Q_ASSERT(vistas_.size() < vistas_.capacity());
        vistas_.push_back(QByteArray::fromRawData(texto.data(), texto.size()));
        hashes_.push_back(hash);
        huecos_[r] = {static_cast<quint32>(hash), static_cast<quint32>(vistas_.size())};
        return &vistas_.back();
    }

private:
    void Crecer();

    std::vector<QByteArray>& vistas_;
    std::vector<size_t>& hashes_;
    // A power of two, at most half used: the hash's low bits and the view's place + 1 (0: free).
    std::vector<std::pair<quint32, quint32>> huecos_;
};
