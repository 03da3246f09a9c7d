#include "hostlist/Claves.h"

#include <algorithm>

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

QByteArray ClaveIP(const QByteArray& ip) {
    // An empty text walks nothing and ends as one empty group, "000".
    if (!ip.isEmpty() && ip.front() == '<')
        return QByteArrayLiteral("000.000.000.000");
    // Built back to front, then reversed: each group padded on the left to three characters.
    QByteArray r;
    r.reserve(ip.size() + 8);
    int grupo = 0;
    for (qsizetype i = ip.size() - 1; i >= 0; --i) {
        const char c = ip[i];
        if (c == '.') {
            for (; grupo < 3; ++grupo)
                r.append('0');
            r.append('.');
            grupo = 0;
        } else {
            r.append(c);
            ++grupo;
        }
    }
    for (; grupo < 3; ++grupo)
        r.append('0');
    std::reverse(r.begin(), r.end());
    return r;
}

QByteArray ConstruirClave(int modoOrden, const Entrada& e) {
    switch (modoOrden) {
    case OrdenPorIP:
        return ClaveIP(e.ip) + Normalizar(e.nombre) + Normalizar(e.tipo);
    case OrdenPorTipo:
        return Normalizar(e.tipo) + Normalizar(e.nombre) + ClaveIP(e.ip);
    case OrdenPorNombre:
    default:
        return Normalizar(e.nombre) + Normalizar(e.tipo) + ClaveIP(e.ip);
    }
}

int AnchoColumnaTipo(int cuenta) {
    return cuenta < 13 ? 107 : 91;
}
