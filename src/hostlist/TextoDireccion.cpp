// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/TextoDireccion.h"

#include "hostlist/DireccionIPv6.h"

namespace {

// inet_addr's error value: a text that parses to it is looked up like a name.
constexpr quint32 TodosUnos = 0xFFFFFFFFu;

int ValorDigito(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool EsDigitoDecimal(char c) {
    return c >= '0' && c <= '9';
}

// An IPv6 address typed as itself, bare or in the brackets a URL puts around it.
std::optional<DireccionIPv6> DireccionIPv6Escrita(const QByteArray& host) {
    if (host.size() > 2 && host.startsWith('[') && host.endsWith(']'))
        return AnalizarDireccionIPv6(host.mid(1, host.size() - 2));
    return AnalizarDireccionIPv6(host);
}

} // namespace

std::optional<quint32> AnalizarDireccionIPv4(const QByteArray& texto) {
    quint64 partes[4] = {};
    int cuenta = 0;
    const char* p = texto.constBegin();
    const char* const fin = texto.constEnd();
    for (;;) {
        // Each part is a C integer constant: 0x... hexadecimal, 0... octal, otherwise decimal.
        if (p == fin || !EsDigitoDecimal(*p))
            return std::nullopt;
        int base = 10;
        if (*p == '0') {
            base = 8;
            if (fin - p > 2 && (p[1] == 'x' || p[1] == 'X') && ValorDigito(p[2]) >= 0) {
                base = 16;
                p += 2;
            }
        }
        quint64 valor = 0;
        for (; p != fin; ++p) {
            const int d = ValorDigito(*p);
            if (d < 0 || d >= base)
                break;
            valor = valor * base + d;
            if (valor > 0xFFFFFFFFu)
                return std::nullopt;
        }
        partes[cuenta++] = valor;
        if (p == fin || *p != '.')
            break;
        if (cuenta == 4 || valor > 0xFF)
            return std::nullopt;
        ++p;
    }
    // As inet_aton: a blank may end the address, and whatever follows it is not looked at.
    const auto blanco = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    if (p != fin && !blanco(*p))
        return std::nullopt;

    // The last part fills the bytes the others leave: a.b.c takes c as 16 bits, a.b takes b as 24.
    static constexpr quint64 MaximoUltima[4] = {0xFFFFFFFFu, 0xFFFFFFu, 0xFFFFu, 0xFFu};
    if (partes[cuenta - 1] > MaximoUltima[cuenta - 1])
        return std::nullopt;
    quint32 direccion = static_cast<quint32>(partes[cuenta - 1]);
    for (int i = 0; i < cuenta - 1; ++i)
        direccion |= static_cast<quint32>(partes[i]) << (24 - 8 * i);
    return direccion;
}

std::optional<QByteArray> DireccionSinConsulta(const QByteArray& host) {
    const std::optional<quint32> numerica = AnalizarDireccionIPv4(host);
    if (numerica && *numerica != TodosUnos)
        return DireccionPunteada(*numerica);
    if (const std::optional<DireccionIPv6> v6 = DireccionIPv6Escrita(host))
        return TextoDireccionIPv6(*v6);
    return std::nullopt;
}

QByteArray DireccionPunteada(quint32 direccion) {
    return QByteArray::number(direccion >> 24) + '.' + QByteArray::number((direccion >> 16) & 0xFF) + '.' +
           QByteArray::number((direccion >> 8) & 0xFF) + '.' + QByteArray::number(direccion & 0xFF);
}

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
