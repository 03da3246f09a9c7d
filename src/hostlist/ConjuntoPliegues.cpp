// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/ConjuntoPliegues.h"

#include "hostlist/Claves.h"
#include "hostlist/Paralelo.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

// Folds are short: a block of 16 KiB holds hundreds of them.
constexpr size_t BytesPorBloque = 16 * 1024;
// Hashing a text is some tens of nanoseconds: a share of 16,384 is worth a worker.
constexpr size_t TextosPorHilo = 16384;

// The stored fold carries no length of its own: callers compare lengths first, so reading one byte
// of `pliegue` for each byte of `texto` stays inside it. Only `texto` goes through the table, as
// `pliegue` was folded when stored.
bool IgualPlegado(QByteArrayView texto, const char* pliegue) {
    const std::array<unsigned char, 256>& tabla = TablaNormalizar();
    for (qsizetype i = 0; i < texto.size(); ++i)
        if (tabla[static_cast<unsigned char>(texto[i])] != static_cast<unsigned char>(pliegue[i]))
            return false;
    return true;
}

} // namespace

quint64 ConjuntoPliegues::HashDe(QByteArrayView texto) {
    // FNV-1a over the folded bytes, then mixed: the slots take the low bits.
    const std::array<unsigned char, 256>& tabla = TablaNormalizar();
    quint64 h = 0xcbf29ce484222325ull;
    for (const char c : texto)
        h = (h ^ tabla[static_cast<unsigned char>(c)]) * 0x100000001b3ull;
    h ^= h >> 29;
    // The multiplication carries low bits upwards and the last shift brings high ones down. Both
    // ends matter: the top four bits choose the table, the low ones the slot within it.
    h *= 0xbf58476d1ce4e5b9ull;
    return h ^ (h >> 32);
}

std::vector<const QByteArray*> ConjuntoPliegues::AnadirVarios(const std::vector<const QByteArray*>& textos) {
    const std::vector<char> nuevo = AnadirMarcando(textos);
    std::vector<const QByteArray*> nuevos;
    // Of texts with the same fold in one call only the first can be marked. The pointers given
    // back are the caller's own, not copies.
    for (size_t i = 0; i < textos.size(); ++i)
        if (nuevo[i])
            nuevos.push_back(textos[i]);
    return nuevos;
}

std::vector<char> ConjuntoPliegues::AnadirMarcando(const std::vector<const QByteArray*>& textos) {
    std::vector<quint64> hashes(textos.size());
    EnParalelo(textos.size(), TextosPorHilo, [&](size_t, size_t desde, size_t hasta) {
        for (size_t i = desde; i < hasta; ++i)
            hashes[i] = HashDe(*textos[i]);
    });
    // Each table takes its own texts in their order: what is new is decided as one by one.
    std::array<size_t, NumTablas + 1> desde{};
    for (const quint64 hash : hashes)
        ++desde[TablaDe(hash) + 1];
    // Running sums turn the counts into ranges: table t owns porTabla[desde[t]] up to desde[t +
    // 1]. Three texts falling in tables 0, 2 and 0 give desde = 0, 2, 2, 3, 3... and porTabla = 0,
    // 2, 1.
    for (size_t t = 0; t < NumTablas; ++t)
        desde[t + 1] += desde[t];
    std::vector<quint32> porTabla(textos.size());
    {
        std::array<size_t, NumTablas> siguiente{};
        std::copy(desde.begin(), desde.end() - 1, siguiente.begin());
        for (size_t i = 0; i < textos.size(); ++i)
            porTabla[siguiente[TablaDe(hashes[i])]++] = static_cast<quint32>(i);
    }
    // One char per text, not vector<bool>, whose packed bits would have threads writing to the
    // same byte.
    std::vector<char> nuevo(textos.size(), 0);
    // Below 16,384 texts the share asked for is all sixteen tables, above it a single one. A table
    // belongs to one share, so Anadir needs no lock.
    EnParalelo(NumTablas, textos.size() < TextosPorHilo ? NumTablas : 1, [&](size_t, size_t primera, size_t ultima) {
        for (size_t t = primera; t < ultima; ++t) {
            // Room for all at once only into an empty table: a set taking texts it mostly holds
            // (a reload's types) would otherwise double at every call.
            if (tablas_[t].Vacia())
                tablas_[t].Reservar(desde[t + 1] - desde[t]);
            for (size_t k = desde[t]; k < desde[t + 1]; ++k)
                nuevo[porTabla[k]] = static_cast<char>(tablas_[t].Anadir(*textos[porTabla[k]], hashes[porTabla[k]]));
        }
    });
    return nuevo;
}

std::vector<char> ConjuntoPliegues::Contienen(const std::vector<const QByteArray*>& textos) const {
    std::vector<char> dentro(textos.size(), 0);
    EnParalelo(textos.size(), TextosPorHilo, [&](size_t, size_t desde, size_t hasta) {
        for (size_t i = desde; i < hasta; ++i) {
            const quint64 hash = HashDe(*textos[i]);
            dentro[i] = static_cast<char>(tablas_[TablaDe(hash)].Contiene(*textos[i], hash));
        }
    });
    return dentro;
}

bool ConjuntoPliegues::Vacio() const {
    return std::all_of(tablas_.begin(), tablas_.end(), [](const Tabla& t) { return t.Vacia(); });
}

// The free tail of the last block stays with `otra`, which may still write there: the copy starts
// with no room and opens a block of its own at its first new fold. The shared blocks keep the
// copied slots' pointers valid.
ConjuntoPliegues::Tabla::Tabla(const Tabla& otra)
    : huecos_(otra.huecos_), usados_(otra.usados_), bloques_(otra.bloques_) {}

ConjuntoPliegues::Tabla& ConjuntoPliegues::Tabla::operator=(const Tabla& otra) {
    if (this != &otra) {
        huecos_ = otra.huecos_;
        usados_ = otra.usados_;
        bloques_ = otra.bloques_;
        // The old write position points into a block that the assignment above may have freed.
        libresEnBloque_ = 0;
        siguiente_ = nullptr;
    }
    return *this;
}

bool ConjuntoPliegues::Tabla::Contiene(QByteArrayView texto, quint64 hash) const {
    if (huecos_.empty())
        return false;
    const size_t mascara = huecos_.size() - 1;
    // The walk ends because at least half the slots are free. Hash and length are compared first,
    // so bytes are folded only for a likely match.
    for (size_t r = static_cast<size_t>(hash) & mascara; huecos_[r].datos != nullptr; r = (r + 1) & mascara)
        if (huecos_[r].hash == hash && huecos_[r].largo == texto.size() && IgualPlegado(texto, huecos_[r].datos))
            return true;
    return false;
}

bool ConjuntoPliegues::Tabla::Anadir(QByteArrayView texto, quint64 hash) {
    // Done before the search, which needs a free slot to stop at, so even a text already held may
    // make the table grow. With 16 slots, eight folds fit and the ninth call doubles them.
    if ((usados_ + 1) * 2 > huecos_.size())
        Crecer(std::max<size_t>(16, huecos_.size() * 2));
    const size_t mascara = huecos_.size() - 1;
    size_t r = static_cast<size_t>(hash) & mascara;
    for (; huecos_[r].datos != nullptr; r = (r + 1) & mascara)
        if (huecos_[r].hash == hash && huecos_[r].largo == texto.size() && IgualPlegado(texto, huecos_[r].datos))
            return false;
    huecos_[r] = {hash, Guardar(texto), texto.size()};
    ++usados_;
    return true;
}

const char* ConjuntoPliegues::Tabla::Guardar(QByteArrayView texto) {
    const auto largo = static_cast<size_t>(texto.size());
    // An empty fold still needs an address that is not null.
    const size_t sitio = std::max<size_t>(largo, 1);
    // What is left of the current block is given up when the fold does not fit; one longer than 16
    // KiB gets a block of exactly its size.
    if (sitio > libresEnBloque_) {
        const size_t tam = std::max(BytesPorBloque, sitio);
        bloques_.emplace_back(new char[tam], std::default_delete<char[]>());
        siguiente_ = bloques_.back().get();
        libresEnBloque_ = tam;
    }
    char* p = siguiente_;
    const std::array<unsigned char, 256>& tabla = TablaNormalizar();
    for (size_t i = 0; i < largo; ++i)
        p[i] = static_cast<char>(tabla[static_cast<unsigned char>(texto[static_cast<qsizetype>(i)])]);
    siguiente_ += sitio;
    libresEnBloque_ -= sitio;
    return p;
}

void ConjuntoPliegues::Tabla::Reservar(size_t n) {
    size_t tam = std::max<size_t>(16, huecos_.size());
    // For 100 folds into an empty table, 200 slots are needed, so 16 doubles up to 256.
    while ((usados_ + n) * 2 > tam)
        tam *= 2;
    if (tam > huecos_.size())
        Crecer(tam);
}

void ConjuntoPliegues::Tabla::Crecer(size_t tam) {
    std::vector<Hueco> viejos(tam);
    viejos.swap(huecos_);
    const size_t mascara = tam - 1;
    for (const Hueco& h : viejos) {
        if (h.datos == nullptr)
            continue;
        // The slot depends on the mask, so each fold is placed again from its kept hash. Folds
        // here are already distinct and need no comparing, and their bytes stay where they are.
        size_t r = static_cast<size_t>(h.hash) & mascara;
        while (huecos_[r].datos != nullptr)
            r = (r + 1) & mascara;
        huecos_[r] = h;
    }
}
