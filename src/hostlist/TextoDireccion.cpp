#include "hostlist/TextoDireccion.h"

namespace {

int Hexadecimal(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<quint32> LeerIPv4(QByteArrayView texto) {
    quint32 direccion = 0;
    int partes = 0;
    qsizetype i = 0;
    while (partes < 4) {
        const qsizetype inicio = i;
        quint32 valor = 0;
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

std::optional<std::array<quint8, 16>> LeerIPv6(QByteArrayView texto) {
    std::array<quint16, 8> grupos{};
    int cuenta = 0;
    int hueco = -1; // where "::" stands, in groups
    qsizetype i = 0;
    if (texto.startsWith("::")) {
        hueco = 0;
        i = 2;
    } else if (texto.startsWith(':')) {
        return std::nullopt;
    }
    while (i < texto.size()) {
        // An IPv4 tail fills the last two groups.
        const qsizetype punto = texto.indexOf('.', i);
        const qsizetype dosPuntos = texto.indexOf(':', i);
        if (punto >= 0 && (dosPuntos < 0 || punto < dosPuntos)) {
            const std::optional<quint32> v4 = LeerIPv4(texto.sliced(i));
            if (!v4 || cuenta > 6)
                return std::nullopt;
            grupos[static_cast<size_t>(cuenta++)] = static_cast<quint16>(*v4 >> 16);
            grupos[static_cast<size_t>(cuenta++)] = static_cast<quint16>(*v4 & 0xFFFF);
            i = texto.size();
            break;
        }
        quint32 valor = 0;
        const qsizetype inicio = i;
        while (i < texto.size() && Hexadecimal(texto[i]) >= 0 && i - inicio < 4)
            valor = valor << 4 | static_cast<quint32>(Hexadecimal(texto[i++]));
        if (i == inicio || cuenta == 8)
            return std::nullopt;
        grupos[static_cast<size_t>(cuenta++)] = static_cast<quint16>(valor);
        if (i == texto.size())
            break;
        if (texto[i] != ':')
            return std::nullopt;
        ++i;
        if (i < texto.size() && texto[i] == ':') {
            if (hueco >= 0)
                return std::nullopt;
            hueco = cuenta;
            ++i;
        } else if (i == texto.size()) {
            return std::nullopt; // a single ':' at the end
        }
    }
    if (hueco < 0 ? cuenta != 8 : cuenta > 7)
        return std::nullopt;
    std::array<quint16, 8> completo{};
    const int tras = hueco < 0 ? 0 : cuenta - hueco;
    for (int g = 0; g < cuenta - tras; ++g)
        completo[static_cast<size_t>(g)] = grupos[static_cast<size_t>(g)];
    for (int g = 0; g < tras; ++g)
        completo[static_cast<size_t>(8 - tras + g)] = grupos[static_cast<size_t>(cuenta - tras + g)];
    std::array<quint8, 16> bytes{};
    for (size_t g = 0; g < 8; ++g) {
        bytes[2 * g] = static_cast<quint8>(completo[g] >> 8);
        bytes[2 * g + 1] = static_cast<quint8>(completo[g] & 0xFF);
    }
    return bytes;
}

bool EsDireccionIP(QByteArrayView texto) {
    return LeerIPv4(texto) || LeerIPv6(texto);
}
