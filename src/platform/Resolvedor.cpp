// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Resolvedor.h"

#include "platform/TNMEcho.h"

// Picks one address of an answer and writes it as text. The search returns at the first IPv4
// address wherever it stands, so front() is reached only when the list holds none.
std::optional<QByteArray> DireccionElegida(const Resolvedor::Direcciones& direcciones) {
    for (const DireccionIP& d : direcciones)
        if (std::holds_alternative<quint32>(d))
            return TextoDireccion(d);
    if (direcciones.empty())
        return std::nullopt;
    return TextoDireccion(direcciones.front());
}

QByteArray TextoDireccion(const DireccionIP& direccion) {
    if (const auto* v4 = std::get_if<quint32>(&direccion))
        return DireccionPunteada(*v4);
    return TextoDireccionIPv6(std::get<DireccionIPv6>(direccion));
}
