// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/Claves.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

// One row of the server list, in a block of rows the list holds. Its name and address are bytes of
// the file it was loaded from (or of a copy the list keeps for an entry inserted since): the name,
// then `salto` bytes of line end (none once a load has packed them), then the address. Its type is
// the one copy the list keeps of that text. The key is rebuilt when wanted (ties of the first eight
// bytes of its sort key, the hidden column) and its sort key never whole, which keeps a big list
// small in memory.
struct FilaLista {
    const char* nombre;
    const QByteArray* tipo;
    quint64 prefijo; // the first eight bytes of the sort key, big-endian: most comparisons end there
    quint32 hash;    // of the name
    quint32 largoNombre;
    quint32 largoIp;
    quint8 salto;
    Orden modo; // the sort mode the key was built under
    // Set with the rest by LlenarFila: a new block of a million rows is not written to until the
    // threads that fill its rows do.
    bool sustituida;

    QByteArrayView Nombre() const { return {nombre, largoNombre}; }
    QByteArrayView Ip() const { return {nombre + largoNombre + salto, largoIp}; }
    QByteArray Clave() const {
        QByteArray r;
        ConstruirClaveEn(modo, Nombre(), Ip(), *tipo, r);
        return r;
    }
};
// A million rows: each byte of a row is a megabyte of a big list.
static_assert(sizeof(FilaLista) <= 40);
