// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/DireccionIPv6.h"

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace {

// The ranges are spelled out so that the answer does not depend on the C locale and bytes above
// 127 are refused.
bool CaracterDeZona(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

} // namespace

std::optional<DireccionIPv6> AnalizarDireccionIPv6(const QByteArray& texto) {
    // The longest text form, "ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255", has 45 characters.
    constexpr qsizetype LargoMaximo = INET6_ADDRSTRLEN - 1;
    // The first "%" divides address and zone. A second one would fall in the zone and be refused
    // there, as in "fe80::1%a%b".
    const qsizetype porcentaje = texto.indexOf('%');
    const qsizetype largo = porcentaje < 0 ? texto.size() : porcentaje;
    // This has to come before the copy: 45 characters and the final zero exactly fill `direccion`.
    if (largo > LargoMaximo)
        return std::nullopt;
    DireccionIPv6 d;
    if (porcentaje >= 0) {
        d.zona = texto.mid(porcentaje + 1);
        // A "%" with nothing after it is an error, not an address without a zone.
        if (d.zona.isEmpty() || !std::all_of(d.zona.begin(), d.zona.end(), CaracterDeZona))
            return std::nullopt;
    }
    char direccion[INET6_ADDRSTRLEN];
    std::copy_n(texto.constData(), largo, direccion);
    direccion[largo] = '\0';
    // inet_pton stops at the first NUL: one inside the text would hide what follows it.
    if (std::find(direccion, direccion + largo, '\0') != direccion + largo ||
        inet_pton(AF_INET6, direccion, d.bytes.data()) != 1)
        return std::nullopt;
    return d;
}

QByteArray TextoDireccionIPv6(const DireccionIPv6& direccion) {
    char texto[INET6_ADDRSTRLEN];
    if (!inet_ntop(AF_INET6, direccion.bytes.data(), texto, sizeof texto))
        return {};
    QByteArray r(texto);
    // The zone is added only when there is one, so the result does not end in a bare "%", which
    // AnalizarDireccionIPv6 refuses.
    if (!direccion.zona.isEmpty())
        r += '%' + direccion.zona;
    return r;
}
