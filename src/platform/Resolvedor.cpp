// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Resolvedor.h"

#include "hostlist/TextoDireccion.h"

namespace {

// An address as the address line holds it: dotted decimal, or the IPv6 text form.
QByteArray ComoTexto(const DireccionIP& direccion) {
    if (const auto* v4 = std::get_if<quint32>(&direccion))
        return DireccionPunteada(*v4);
    return TextoDireccionIPv6(std::get<DireccionIPv6>(direccion));
}

} // namespace

std::optional<QByteArray> DireccionElegida(const Resolvedor::Direcciones& direcciones) {
    for (const DireccionIP& d : direcciones)
        if (std::holds_alternative<quint32>(d))
            return ComoTexto(d);
    if (direcciones.empty())
        return std::nullopt;
    return ComoTexto(direcciones.front());
}
