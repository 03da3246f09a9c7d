// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/Claves.h"

#include "hostlist/DireccionIPv6.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

QByteArray Normalizar(const QByteArray& texto) {
    QByteArray r(texto.size(), Qt::Uninitialized);
    char* out = r.data();
    for (char ch : texto) {
        const auto b = static_cast<unsigned char>(ch);
        unsigned char f = b;
        switch (b) {
        case 225:
            f = 'A';
            break; // á
        case 233:
            f = 'E';
            break; // é
        case 237:
            f = 'I';
            break; // í
        case 241:
            f = 209;
            break; // ñ -> Ñ
        case 243:
            f = 'O';
            break; // ó
        case 250:
            f = 'U';
            break; // ú
        default:
            if (b >= 'a' && b <= 'z')
                f = static_cast<unsigned char>(b - 'a' + 'A');
        }
        *out++ = static_cast<char>(f);
    }
    return r;
}

const std::array<unsigned char, 256>& TablaNormalizar() {
    static const std::array<unsigned char, 256> tabla = [] {
        QByteArray todos(256, Qt::Uninitialized);
        for (int b = 0; b < 256; ++b)
            todos[b] = static_cast<char>(b);
        const QByteArray plegados = Normalizar(todos);
        std::array<unsigned char, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[static_cast<size_t>(b)] = static_cast<unsigned char>(plegados[b]);
        return t;
    }();
    return tabla;
}

namespace {

void AnadirNormalizado(QByteArray& destino, QByteArrayView texto) {
    const std::array<unsigned char, 256>& pliegue = TablaNormalizar();
    const qsizetype inicio = destino.size();
    destino.resize(inicio + texto.size());
    char* out = destino.data() + inicio;
    for (char ch : texto)
        *out++ = static_cast<char>(pliegue[static_cast<unsigned char>(ch)]);
}

// "9", then each of the eight 16-bit groups as "." and five decimal digits, then "%" and the zone if
// there is one, then a blank. Digits only, so the order is numeric under any collation; the first
// digit puts every IPv6 address after every dotted IPv4 address (at most "255."); and the first group
// has one character, which the dotted rule never leaves, so no other text gets this key. The blank
// ends the zone: an address without one sorts before the same address with one.
void AnadirClaveIPv6(QByteArray& destino, const DireccionIPv6& d) {
    destino.append('9');
    for (size_t g = 0; g < 8; ++g) {
        unsigned valor = unsigned(d.bytes[2 * g]) << 8 | d.bytes[2 * g + 1];
        char grupo[6] = {'.'};
        for (int i = 5; i > 0; --i, valor /= 10)
            grupo[i] = static_cast<char>('0' + valor % 10);
        destino.append(grupo, sizeof grupo);
    }
    if (!d.zona.isEmpty())
        destino.append('%').append(d.zona);
    destino.append(' ');
}

void AnadirClaveIP(QByteArray& destino, QByteArrayView ip) {
    if (!ip.isEmpty() && ip.front() == '<') {
        destino.append("000.000.000.000", 15);
        return;
    }
    // Only a text with a colon can be an IPv6 address; dotted ones never pay for the parse.
    if (ip.contains(':')) {
        if (const std::optional<DireccionIPv6> v6 =
                AnalizarDireccionIPv6(QByteArray::fromRawData(ip.data(), ip.size()))) {
            AnadirClaveIPv6(destino, *v6);
            return;
        }
    }
    // Built back to front, then reversed: each group padded on the left to three characters. An empty
    // text walks nothing and ends as one empty group, "000". A short text is built on the stack and
    // appended at once: a big load builds a million of these.
    char pila[128];
    std::string largo;
    const size_t cabe = 4 * static_cast<size_t>(ip.size()) + 3; // each group at most its text and "00."
    char* const inicio = cabe <= sizeof pila ? pila : (largo.resize(cabe), largo.data());
    char* out = inicio;
    int grupo = 0;
    for (qsizetype i = ip.size() - 1; i >= 0; --i) {
        const char c = ip[i];
        if (c == '.') {
            for (; grupo < 3; ++grupo)
                *out++ = '0';
            *out++ = '.';
            grupo = 0;
        } else {
            *out++ = c;
            ++grupo;
        }
    }
    for (; grupo < 3; ++grupo)
        *out++ = '0';
    std::reverse(inicio, out);
    destino.append(inicio, out - inicio);
}

} // namespace

QByteArray ClaveIP(const QByteArray& ip) {
    QByteArray r;
    r.reserve(ip.size() + 8);
    AnadirClaveIP(r, ip);
    return r;
}

void ConstruirClaveEn(Orden modoOrden, const Entrada& e, QByteArray& destino) {
    ConstruirClaveEn(modoOrden, e.nombre, e.ip, e.tipo, destino);
}

void ConstruirClaveEn(Orden modoOrden, QByteArrayView nombre, QByteArrayView ip, QByteArrayView tipo,
                      QByteArray& destino) {
    destino.resize(0);
    switch (modoOrden) {
    case Orden::PorIP:
        AnadirClaveIP(destino, ip);
        AnadirNormalizado(destino, nombre);
        AnadirNormalizado(destino, tipo);
        break;
    case Orden::PorTipo:
        AnadirNormalizado(destino, tipo);
        AnadirNormalizado(destino, nombre);
        AnadirClaveIP(destino, ip);
        break;
    case Orden::PorNombre:
    default:
        AnadirNormalizado(destino, nombre);
        AnadirNormalizado(destino, tipo);
        AnadirClaveIP(destino, ip);
    }
}

QByteArray ConstruirClave(Orden modoOrden, const Entrada& e) {
    QByteArray r;
    r.reserve(e.nombre.size() + e.tipo.size() + e.ip.size() + 8);
    ConstruirClaveEn(modoOrden, e, r);
    return r;
}
