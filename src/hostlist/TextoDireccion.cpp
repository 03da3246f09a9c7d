// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/TextoDireccion.h"

#include "hostlist/DireccionIPv6.h"

std::optional<quint32> LeerIPv4(QByteArrayView texto) {
    quint32 direccion = 0;
    int partes = 0;
    qsizetype i = 0;
    while (partes < 4) {
        const qsizetype inicio = i;
        quint32 valor = 0;
        // Three digits at most keep valor under 1000; a fourth is left over and fails the check
        // for a dot or the end.
        while (i < texto.size() && texto[i] >= '0' && texto[i] <= '9' && i - inicio < 3)
            valor = valor * 10 + static_cast<quint32>(texto[i++] - '0');
        const qsizetype cifras = i - inicio;
        if (cifras == 0 || valor > 255 || (cifras > 1 && texto[inicio] == '0'))
            return std::nullopt;
        direccion = direccion << 8 | valor;
        if (++partes < 4) {
            if (i >= texto.size() || texto[i] != '.')
                return std::nullopt;
            ++i;
        }
    }
    if (i != texto.size())
        return std::nullopt;
    return direccion;
}

bool EsDireccionIP(QByteArrayView texto) {
    if (LeerIPv4(texto))
        return true;
    const std::optional<DireccionIPv6> v6 = AnalizarDireccionIPv6(texto.toByteArray());
    return v6 && v6->zona.isEmpty();
}
