#pragma once

#include "hostlist/Claves.h"
#include "hostlist/Entrada.h"

#include <QtGlobal>

#include <cstddef>

// One row of the server list. The key and its collation sort key are rebuilt when wanted (ties of
// the first eight bytes, the hidden column), which keeps a big list small in memory.
struct FilaLista {
    Entrada entrada;
    quint64 prefijo; // the first eight bytes of the sort key, big-endian: most comparisons end there
    size_t hash;     // of the name
    Orden modo;      // the sort mode the key was built under
    bool sustituida = false;

    QByteArray Clave() const { return ConstruirClave(modo, entrada); }
};
