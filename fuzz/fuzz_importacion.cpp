// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a list brought in, as a file's bytes and as a pasted text: reading must end, stay
// inside the buffer and hand out only entries the data file can keep. The same text in UTF-16
// (either byte order) reads as in UTF-8; behind a CSV header, a quote left open costs one record.
#include "hostlist/Importacion.h"
#include "hostlist/TextoDireccion.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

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

bool Iguales(const Importacion& a, const Importacion& b) {
    return a.clase == b.clase && a.entradas == b.entradas && a.omitidas.noEntrada == b.omitidas.noEntrada &&
           a.omitidas.sistema == b.omitidas.sistema && a.omitidas.caracter == b.omitidas.caracter &&
           a.omitidas.control == b.omitidas.control && a.omitidas.comillas == b.omitidas.comillas;
}

QByteArray Utf16(const QString& texto, bool bigEndian) {
    QByteArray r = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : texto) {
        const char alto = static_cast<char>(c.unicode() >> 8);
        const char bajo = static_cast<char>(c.unicode() & 0xFF);
        r.append(bigEndian ? alto : bajo).append(bigEndian ? bajo : alto);
    }
    return r;
}

void Comprobar(const QByteArray& bytes, const Importacion& r, Codificacion c, const QByteArray& tipo) {
    Exigir(r.omitidas.noEntrada >= 0 && r.omitidas.sistema >= 0 && r.omitidas.caracter >= 0 &&
           r.omitidas.control >= 0 && r.omitidas.comillas >= 0);
    // Every entry or omitted line stands for at least one byte of the input.
    Exigir(static_cast<qsizetype>(r.entradas.size()) + r.omitidas.Total() <= bytes.size());
    if (r.clase == ClaseImportacion::SinColumnaServidor)
        Exigir(r.entradas.empty() && r.omitidas.Total() == 0);
    for (const Entrada& e : r.entradas) {
        Exigir(!e.nombre.isEmpty());
        // A file's control characters are refused in a name, kept elsewhere; a paste drops them.
        Exigir(SinControles(e.nombre));
        Exigir(!e.ip.contains('\r') && !e.tipo.contains('\r'));
        if (c == Codificacion::Utf8)
            Exigir(SinControles(e.ip) && SinControles(e.tipo));
        if (r.clase == ClaseImportacion::Hosts)
            Exigir(EsDireccionIP(e.ip) || e.ip.isEmpty());
        if (r.clase == ClaseImportacion::Lista)
            Exigir(e.ip.isEmpty() && e.tipo == tipo);
    }
    if (r.clase != ClaseImportacion::Hosts)
        Exigir(r.omitidas.sistema == 0);
    if (r.clase != ClaseImportacion::Csv)
        Exigir(r.omitidas.comillas == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray tipo = "Tipo";
    for (const Codificacion c : {Codificacion::Deducida, Codificacion::Utf8})
        Comprobar(bytes, LeerImportacion(bytes, tipo, c), c, tipo);

    // Valid UTF-8 text, marked, reads the same from its UTF-16 forms (Tolvena's own file excepted
    // where it is not ASCII: as UTF-8 it is Windows-1252).
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString texto = utf8.decode(bytes);
    if (!utf8.hasError()) {
        const Importacion comoUtf8 = LeerImportacion("\xEF\xBB\xBF" + bytes, tipo);
        bool ascii = true;
        for (const char ch : bytes)
            ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
        if (comoUtf8.clase != ClaseImportacion::Tolvena || ascii)
            for (const bool bigEndian : {false, true})
                Exigir(Iguales(LeerImportacion(Utf16(texto, bigEndian), tipo), comoUtf8));
    }

    // Behind a CSV header, a quote opened on the first line and never closed takes that record
    // alone: what follows reads as it would without it.
    if (!bytes.contains('"')) {
        const QByteArray cabecera = "Servidor,IP,Tipo\n";
        const Importacion sin = LeerImportacion(cabecera + bytes, tipo);
        if (sin.clase == ClaseImportacion::Csv) {
            const Importacion con = LeerImportacion(cabecera + "\"roto,10.0.0.1\n" + bytes, tipo);
            Exigir(con.clase == ClaseImportacion::Csv && con.entradas == sin.entradas && con.omitidas.comillas == 1 &&
                   con.omitidas.Total() == sin.omitidas.Total() + 1);
        }
    }

    // A dotted IPv4 address reads back as the text it was read from.
    if (const std::optional<quint32> v4 = LeerIPv4(bytes))
        Exigir(QByteArray::number(*v4 >> 24) + '.' + QByteArray::number((*v4 >> 16) & 255) + '.' +
                   QByteArray::number((*v4 >> 8) & 255) + '.' + QByteArray::number(*v4 & 255) ==
               bytes);
    return 0;
}
