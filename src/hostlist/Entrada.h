// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The address of an entry whose name did not resolve when it was looked up again.
inline const QByteArray SinResolver = QByteArrayLiteral("<Host not found>");

// One server of the list. The three texts are the file's bytes (Windows-1252), never re-encoded.
struct Entrada {
    QByteArray nombre;
    QByteArray ip;
    QByteArray tipo;

    bool operator==(const Entrada& o) const { return nombre == o.nombre && ip == o.ip && tipo == o.tipo; }
};

// A record as read, its texts still in the bytes it was read from.
struct RegistroVista {
    QByteArrayView nombre;
    QByteArrayView ip;
    QByteArrayView tipo;
};
