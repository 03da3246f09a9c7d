#pragma once

#include "hostlist/Claves.h"
#include "hostlist/Entrada.h"

#include <QtGlobal>

#include <cstddef>

// One row of the server list. The key is rebuilt when wanted (ties of the first eight bytes of its
// sort key, the hidden column) and its sort key never whole, which keeps a big list small in memory.
struct FilaLista {
    Entrada entrada;
    quint64 prefijo; // the first eight bytes of the sort key, big-endian: most comparisons end there
    size_t hash;     // of the name
    Orden modo;      // the sort mode the key was built under
    bool sustituida = false;

    QByteArray Clave() const { return ConstruirClave(modo, entrada); }
};
