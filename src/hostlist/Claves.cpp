// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/Claves.h"

#include "hostlist/DireccionIPv6.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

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

// The key is written through a pointer into room made once: a big load builds millions of keys.
char* AnadirNormalizado(char* out, QByteArrayView texto) {
    const std::array<unsigned char, 256>& pliegue = TablaNormalizar();
    for (char ch : texto)
        *out++ = static_cast<char>(pliegue[static_cast<unsigned char>(ch)]);
    return out;
}

// "9", then each of the eight 16-bit groups as "." and five decimal digits, then "%" and the zone if
// there is one, then a blank. Digits only, so the order is numeric under any collation; the first
// digit puts every IPv6 address after every dotted IPv4 address (at most "255."); and the first group
// has one character, which the dotted rule never leaves, so no other text gets this key. The blank
// ends the zone: an address without one sorts before the same address with one.
char* AnadirClaveIPv6(char* out, const DireccionIPv6& d) {
    *out++ = '9';
    for (size_t g = 0; g < 8; ++g) {
        unsigned valor = unsigned(d.bytes[2 * g]) << 8 | d.bytes[2 * g + 1];
        *out = '.';
        for (int i = 5; i > 0; --i, valor /= 10)
            out[i] = static_cast<char>('0' + valor % 10);
        out += 6;
    }
    if (!d.zona.isEmpty()) {
        *out++ = '%';
        out = std::copy(d.zona.begin(), d.zona.end(), out);
    }
    *out++ = ' ';
    return out;
}

// The most an address's key takes: an IPv6 key is 51 bytes and its zone, a dotted one at most four
// bytes for each of the text's and three.
qsizetype LargoMaximoClaveIP(QByteArrayView ip) {
    return std::max<qsizetype>(4 * ip.size() + 3, 51 + ip.size());
}

// Each group padded on the left to three characters, written back to front and then reversed. An
// empty text walks nothing and ends as one empty group, "000". Gives the key's end; with
// `siNoDosPuntos`, none for a text with a colon: only those can be IPv6 addresses, and dotted ones
// never pay for the parse.
char* ClaveIPPunteada(char* const inicio, QByteArrayView ip, bool siNoDosPuntos) {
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
            if (c == ':' && siNoDosPuntos)
                return nullptr;
            *out++ = c;
            ++grupo;
        }
    }
    for (; grupo < 3; ++grupo)
        *out++ = '0';
    std::reverse(inicio, out);
    return out;
}

// The address's key at `en`, room for LargoMaximoClaveIP(ip) made there; gives its end.
char* AnadirClaveIP(QByteArray& destino, qsizetype en, QByteArrayView ip) {
    char* const inicio = destino.data() + en;
    if (!ip.isEmpty() && ip.front() == '<') {
        constexpr std::string_view Ninguna = "000.000.000.000";
        return std::copy(Ninguna.begin(), Ninguna.end(), inicio);
    }
    if (char* fin = ClaveIPPunteada(inicio, ip, true))
        return fin;
    if (const std::optional<DireccionIPv6> v6 = AnalizarDireccionIPv6(QByteArray::fromRawData(ip.data(), ip.size()))) {
        return AnadirClaveIPv6(inicio, *v6);
    }
    // A colon but no IPv6 address: the dotted rule after all.
    return ClaveIPPunteada(inicio, ip, false);
}

} // namespace

QByteArray ClaveIP(const QByteArray& ip) {
    QByteArray r(LargoMaximoClaveIP(ip), Qt::Uninitialized);
    r.truncate(AnadirClaveIP(r, 0, ip) - r.constData());
    return r;
}

void ConstruirClaveEn(Orden modoOrden, const Entrada& e, QByteArray& destino) {
    ConstruirClaveEn(modoOrden, e.nombre, e.ip, e.tipo, destino);
}

void ConstruirClaveEn(Orden modoOrden, QByteArrayView nombre, QByteArrayView ip, QByteArrayView tipo,
                      QByteArray& destino) {
    destino.resize(nombre.size() + tipo.size() + LargoMaximoClaveIP(ip));
    char* out = destino.data();
    switch (modoOrden) {
    case Orden::PorIP:
        out = AnadirClaveIP(destino, 0, ip);
        out = AnadirNormalizado(out, nombre);
        out = AnadirNormalizado(out, tipo);
        break;
    case Orden::PorTipo:
        out = AnadirNormalizado(out, tipo);
        out = AnadirNormalizado(out, nombre);
        out = AnadirClaveIP(destino, out - destino.data(), ip);
        break;
    case Orden::PorNombre:
    default:
        out = AnadirNormalizado(out, nombre);
        out = AnadirNormalizado(out, tipo);
        out = AnadirClaveIP(destino, out - destino.data(), ip);
    }
    destino.truncate(out - destino.constData());
}

bool ConstruirPrincipioDeClaveEn(Orden modoOrden, QByteArrayView nombre, QByteArrayView ip, QByteArrayView tipo,
                                 QByteArray& destino, qsizetype minimo) {
    destino.resize(nombre.size() + tipo.size() + LargoMaximoClaveIP(ip));
    char* const inicio = destino.data();
    char* out = inicio;
    int partes = 0;
    const auto falta = [&] { return out - inicio < minimo; };
    const auto nombreYTipo = [&](QByteArrayView primero, QByteArrayView segundo) {
        out = AnadirNormalizado(out, primero);
        ++partes;
        if (falta()) {
            out = AnadirNormalizado(out, segundo);
            ++partes;
        }
    };
    switch (modoOrden) {
    case Orden::PorIP:
        out = AnadirClaveIP(destino, 0, ip);
        ++partes;
        if (falta())
            nombreYTipo(nombre, tipo);
        break;
    case Orden::PorTipo:
        nombreYTipo(tipo, nombre);
        if (falta()) {
            out = AnadirClaveIP(destino, out - inicio, ip);
            ++partes;
        }
        break;
    case Orden::PorNombre:
    default:
        nombreYTipo(nombre, tipo);
        if (falta()) {
            out = AnadirClaveIP(destino, out - inicio, ip);
            ++partes;
        }
    }
    destino.truncate(out - inicio);
    return partes == 3;
}

QByteArray ConstruirClave(Orden modoOrden, const Entrada& e) {
    QByteArray r;
    r.reserve(e.nombre.size() + e.tipo.size() + e.ip.size() + 8);
    ConstruirClaveEn(modoOrden, e, r);
    return r;
}

namespace {

// `grupos` groups of `cifras` digits from `desde`, a dot before each (before the first too when
// `desde` is past the start), packed two to a byte (1 + their value, never 0); false where the
// shape breaks.
bool Empaquetar(QByteArrayView clave, qsizetype desde, int grupos, int cifras, char* out) {
    int par = -1;
    qsizetype i = desde;
    for (int g = 0; g < grupos; ++g) {
        if (g > 0 || desde > 0) {
            if (clave[i] != '.')
                return false;
            ++i;
        }
        for (int c = 0; c < cifras; ++c, ++i) {
            const char ch = clave[i];
            if (ch < '0' || ch > '9')
                return false;
            if (par < 0) {
                par = ch - '0';
            } else {
                *out++ = static_cast<char>(1 + 10 * par + (ch - '0'));
                par = -1;
            }
        }
    }
    return par < 0;
}

} // namespace

std::optional<DireccionCompacta> DireccionAlPrincipio(QByteArrayView clave) {
    DireccionCompacta d{};
    d.bytes.fill(1);
    if (clave.size() >= 15 && clave[0] != '9' && Empaquetar(clave, 0, 4, 3, d.bytes.data() + 1)) {
        d.bytes[0] = 1;
        d.largo = 8;
        d.enClave = 15;
        return d;
    }
    // "9", eight groups of a dot and five digits, the blank that ends an address without a zone.
    if (clave.size() >= 50 && clave[0] == '9' && clave[49] == ' ' && Empaquetar(clave, 1, 8, 5, d.bytes.data() + 1)) {
        d.bytes[0] = 2;
        d.largo = 24;
        d.enClave = 50;
        return d;
    }
    return std::nullopt;
}

std::array<char, 9> PrincipioDeDireccion(quint64 palabra) {
    char cifras[8];
    for (int i = 0; i < 4; ++i) {
        const int par = static_cast<int>((palabra >> (48 - 8 * i)) & 0xFF) - 1;
        cifras[2 * i] = static_cast<char>('0' + par / 10);
        cifras[2 * i + 1] = static_cast<char>('0' + par % 10);
    }
    if ((palabra >> 56) == 1)
        return {cifras[0], cifras[1], cifras[2], '.', cifras[3], cifras[4], cifras[5], '.', cifras[6]};
    return {'9', '.', cifras[0], cifras[1], cifras[2], cifras[3], cifras[4], '.', cifras[5]};
}
