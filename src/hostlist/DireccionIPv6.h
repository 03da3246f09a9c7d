// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <array>
#include <optional>

// An IPv6 address and its zone, as the address line holds one.
struct DireccionIPv6 {
    std::array<unsigned char, 16> bytes{}; // network order
    QByteArray zona;                       // an interface's name or number; empty for none

    bool operator==(const DireccionIPv6& o) const { return bytes == o.bytes && zona == o.zona; }
};

// The whole text as an IPv6 address in any of its text forms (inet_pton's reading), optionally
// followed by "%" and a zone of the characters a URL carries unencoded (letters, digits, - . _ ~).
std::optional<DireccionIPv6> AnalizarDireccionIPv6(const QByteArray& texto);
// The recommended text form (RFC 5952, as inet_ntop writes it), "%zone" after it.
QByteArray TextoDireccionIPv6(const DireccionIPv6& direccion);
