// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

// Address texts, in the two readings the program meets them in.

// What a lookup takes as an address of its own, as the name service's callers read one:
//  - inet_aton's numbers-and-dots notation (1 to 4 parts; decimal, octal, hex); as there, a blank
//    may end it and what follows is ignored. The address in host byte order; nothing for anything
//    else.
std::optional<quint32> AnalizarDireccionIPv4(const QByteArray& texto);
//  - a host text that is an address of its own (that notation but all-ones, an IPv6 address bare or
//    in brackets), as the address text its lookup gives; nothing for a name to look up.
std::optional<QByteArray> DireccionSinConsulta(const QByteArray& host);
// Four decimal numbers joined by dots, as inet_ntoa writes them.
QByteArray DireccionPunteada(quint32 direccion);

// Address texts as a hosts file writes them (inet_pton's forms): IPv4 as four decimal numbers
// without leading zeros; IPv6 in any of its text forms, without a zone.
std::optional<quint32> LeerIPv4(QByteArrayView texto); // host byte order
bool EsDireccionIP(QByteArrayView texto);
