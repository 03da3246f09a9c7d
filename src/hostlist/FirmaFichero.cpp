// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/FirmaFichero.h"

#include "hostlist/Paralelo.h"

#include <QFile>
#include <QHashFunctions>

#include <algorithm>
#include <vector>

#include <sys/stat.h>

namespace {

// Anything but a regular file, a directory for instance, gives the default signature, equal to
// that of a missing file.
FirmaFichero DeStat(const struct stat& s) {
    FirmaFichero f;
    if (!S_ISREG(s.st_mode))
        return f;
    f.existe = true;
    f.dispositivo = static_cast<qint64>(s.st_dev);
    f.nodo = static_cast<qint64>(s.st_ino);
    f.tamano = static_cast<qint64>(s.st_size);
    // Seconds and nanoseconds become one count: 2 s and 5 ns give 2000000005.
    f.modificadoNs = static_cast<qint64>(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec;
    f.cambiadoNs = static_cast<qint64>(s.st_ctim.tv_sec) * 1000000000 + s.st_ctim.tv_nsec;
    return f;
}

} // namespace

FirmaFichero FirmaFichero::DeDescriptor(int descriptor) {
    struct stat s {};
    if (descriptor < 0 || fstat(descriptor, &s) != 0)
        return {};
    return DeStat(s);
}

FirmaFichero FirmaFichero::DeRuta(const QString& ruta) {
    struct stat s {};
    if (stat(QFile::encodeName(ruta).constData(), &s) != 0)
        return {};
    return DeStat(s);
}

// Two signatures of absent files are equal here, though MismoFichero is false for them.
bool FirmaFichero::operator==(const FirmaFichero& o) const {
    return existe == o.existe && dispositivo == o.dispositivo && nodo == o.nodo && tamano == o.tamano &&
           modificadoNs == o.modificadoNs && cambiadoNs == o.cambiadoNs;
}

// The seed is fixed and the split depends on the length alone, so equal bytes hash alike however
// many threads run.
size_t HashContenido(const char* datos, qsizetype largo) {
    constexpr size_t Semilla = 0x746f6c76;
    constexpr size_t Bloque = size_t{1} << 20;
    const auto total = static_cast<size_t>(largo);
    if (total <= Bloque)
        return qHashBits(datos, total, Semilla);
    // A big text's is the hash of its megabytes' hashes, which several threads work out at once.
    std::vector<size_t> bloques((total + Bloque - 1) / Bloque);
    // The count is rounded up and the last block may be short: 2.5 MiB make three, the last of 512
    // KiB. Each hash goes to its block's own index, so the order in which threads finish does not
    // matter.
    EnParalelo(bloques.size(), 4, [&](size_t, size_t desde, size_t hasta) {
        for (size_t b = desde; b < hasta; ++b)
            bloques[b] = qHashBits(datos + b * Bloque, std::min(Bloque, total - b * Bloque), Semilla);
    });
    return qHashBits(bloques.data(), bloques.size() * sizeof(size_t), Semilla);
}
