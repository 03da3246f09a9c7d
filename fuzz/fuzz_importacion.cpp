// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a list brought in, as a file's bytes and as a pasted text: reading must end, stay
// inside the buffer and hand out only entries the data file can keep.
#include "hostlist/Importacion.h"
#include "hostlist/TextoDireccion.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Exigir(bool condicion) {
    if (!condicion)
        std::abort();
}

bool SinControles(const QByteArray& t) {
    for (const char c : t)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray tipo = "Tipo";
    for (const Codificacion c : {Codificacion::Deducida, Codificacion::Utf8}) {
        const Importacion r = LeerImportacion(bytes, tipo, c);
        Exigir(r.omitidas.noEntrada >= 0 && r.omitidas.sistema >= 0 && r.omitidas.caracter >= 0);
        // Every entry or omitted line stands for at least one byte of the input.
        Exigir(static_cast<qsizetype>(r.entradas.size()) + r.omitidas.Total() <= bytes.size());
        for (const Entrada& e : r.entradas) {
            Exigir(!e.nombre.isEmpty());
            Exigir(SinControles(e.nombre) && SinControles(e.ip) && SinControles(e.tipo));
            if (r.clase == ClaseImportacion::Hosts)
                Exigir(EsDireccionIP(e.ip));
            if (r.clase == ClaseImportacion::Lista)
                Exigir(e.ip.isEmpty() && e.tipo == tipo);
        }
        if (r.clase != ClaseImportacion::Hosts)
            Exigir(r.omitidas.sistema == 0);
    }
    // A dotted IPv4 address reads back as the text it was read from.
    if (const std::optional<quint32> v4 = LeerIPv4(bytes))
        Exigir(QByteArray::number(*v4 >> 24) + '.' + QByteArray::number((*v4 >> 16) & 255) + '.' +
                   QByteArray::number((*v4 >> 8) & 255) + '.' + QByteArray::number(*v4 & 255) ==
               bytes);
    return 0;
}
