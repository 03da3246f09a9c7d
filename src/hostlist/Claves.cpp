#include "hostlist/Claves.h"

#include <algorithm>
#include <array>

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

void AnadirNormalizado(QByteArray& destino, const QByteArray& texto) {
    const std::array<unsigned char, 256>& pliegue = TablaNormalizar();
    const qsizetype inicio = destino.size();
    destino.resize(inicio + texto.size());
    char* out = destino.data() + inicio;
    for (char ch : texto)
        *out++ = static_cast<char>(pliegue[static_cast<unsigned char>(ch)]);
}

void AnadirClaveIP(QByteArray& destino, const QByteArray& ip) {
    if (!ip.isEmpty() && ip.front() == '<') {
        destino.append("000.000.000.000", 15);
        return;
    }
    const qsizetype inicio = destino.size();
    int grupo = 0;
    for (qsizetype i = ip.size() - 1; i >= 0; --i) {
        const char c = ip[i];
        if (c == '.') {
            for (; grupo < 3; ++grupo)
                destino.append('0');
            destino.append('.');
            grupo = 0;
        } else {
            destino.append(c);
            ++grupo;
        }
    }
    for (; grupo < 3; ++grupo)
        destino.append('0');
    std::reverse(destino.begin() + inicio, destino.end());
}

} // namespace

void ConstruirClaveEn(Orden modoOrden, const Entrada& e, QByteArray& destino) {
    destino.resize(0);
    switch (modoOrden) {
    case Orden::PorIP:
        AnadirClaveIP(destino, e.ip);
        AnadirNormalizado(destino, e.nombre);
        AnadirNormalizado(destino, e.tipo);
        break;
    case Orden::PorTipo:
        AnadirNormalizado(destino, e.tipo);
        AnadirNormalizado(destino, e.nombre);
        AnadirClaveIP(destino, e.ip);
        break;
    case Orden::PorNombre:
    default:
        AnadirNormalizado(destino, e.nombre);
        AnadirNormalizado(destino, e.tipo);
        AnadirClaveIP(destino, e.ip);
    }
}

QByteArray ConstruirClave(Orden modoOrden, const Entrada& e) {
    QByteArray r;
    r.reserve(e.nombre.size() + e.tipo.size() + e.ip.size() + 8);
    ConstruirClaveEn(modoOrden, e, r);
    return r;
}
