// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

// What the system says of a file without reading it: which file it is (device and inode, so a file
// put in place by a rename is another), its size and its times to the nanosecond.
struct FirmaFichero {
    bool existe = false;
    qint64 dispositivo = 0;
    qint64 nodo = 0;
    qint64 tamano = 0;
    qint64 modificadoNs = 0;
    qint64 cambiadoNs = 0;

    // Of the file a descriptor has open: the one actually read or written, whatever the path names now.
    static FirmaFichero DeDescriptor(int descriptor);
    // Of the regular file at the path now; a missing file, or something else there, does not exist.
    static FirmaFichero DeRuta(const QString& ruta);

    bool MismoFichero(const FirmaFichero& o) const {
        return existe && o.existe && dispositivo == o.dispositivo && nodo == o.nodo;
    }
    bool operator==(const FirmaFichero& o) const;
    bool operator!=(const FirmaFichero& o) const { return !(*this == o); }
};

// The hash by which two versions of a file's bytes are told apart.
size_t HashContenido(const char* datos, qsizetype largo);
