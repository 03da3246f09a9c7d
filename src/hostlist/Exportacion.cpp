// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/Exportacion.h"

#include "hostlist/Ansi.h"
#include "hostlist/FicheroTexto.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/TextoDireccion.h"


#include <algorithm>

namespace {

// Turns the list into one block of bytes in a chosen format and can write it to a file. Each
// format has its own builder, which walks the entries by index and so keeps the list's order;
// Exportar picks the builder, and ExportarAFichero hands its result to an EscritorTexto. CSV and
// hosts output converts the stored Windows-1252 text to UTF-8, while Tolvena output copies it
// untouched.
QByteArray Utf8(const QByteArray& ansi) {
    return AnsiAUnicode(ansi).toUtf8();
}

QByteArray CampoCsv(const QByteArray& ansi) {
    QByteArray t = Utf8(ansi);
    // Blanks or tabs at either end are quoted too, so a reader that trims bare fields keeps them.
    const bool comillas = t.contains(',') || t.contains('"') || t.contains('\r') || t.contains('\n') ||
                          t.startsWith(' ') || t.endsWith(' ') || t.startsWith('\t') || t.endsWith('\t');
    if (!comillas)
        return t;
    // Inner quotes are doubled before the outer pair goes on: a"b becomes "a""b".
    t.replace('"', "\"\"");
    return '"' + t + '"';
}

QByteArray Csv(const ListaEntradas& lista) {
    QByteArray r = QByteArrayLiteral("\xEF\xBB\xBF") + QStringLiteral("Servidor,Dirección IP,Tipo\r\n").toUtf8();
    for (int i = 0; i < lista.Cuenta(); ++i) {
        const Entrada& e = lista.EntradaEn(i);
        r += CampoCsv(e.nombre) + ',' + CampoCsv(e.ip) + ',' + CampoCsv(e.tipo) + "\r\n";
    }
    return r;
}

// The name as a hosts file takes it: ASCII, international names in their IDNA form; nothing when it
// cannot stand there (empty, a blank or a comment sign inside, no ASCII form).
std::optional<QByteArray> NombreHosts(const QByteArray& ansi) {
    if (ansi.isEmpty())
        return std::nullopt;
    // Without the unsigned cast, bytes from 128 up could be negative where char is signed, and
    // accented names would be refused as blanks.
    for (const char c : ansi)
        if (static_cast<unsigned char>(c) <= ' ' || c == '#' || c == 127)
            return std::nullopt;
    return NombreAscii(ansi);
}

QByteArray Hosts(const ListaEntradas& lista) {
    QByteArray r;
    for (int i = 0; i < lista.Cuenta(); ++i) {
        const Entrada& e = lista.EntradaEn(i);
        const std::optional<QByteArray> nombre = NombreHosts(e.nombre);
        QByteArray linea;
        if (nombre && EsDireccionIP(e.ip))
            linea = e.ip + '\t' + *nombre;
        else
            linea = "# " + Utf8(e.ip) + '\t' + Utf8(e.nombre);
        if (!e.tipo.isEmpty())
            linea += "\t# " + Utf8(e.tipo);
        r += linea + '\n';
    }
    return r;
}

// An empty field still gives its own line, so each entry keeps its three.
QByteArray Tolvena(const ListaEntradas& lista) {
    QByteArray r;
    for (int i = 0; i < lista.Cuenta(); ++i) {
        const Entrada& e = lista.EntradaEn(i);
        r += e.nombre + "\r\n" + e.ip + "\r\n" + e.tipo + "\r\n";
    }
    return r;
}

} // namespace

// The match is exact and case-sensitive: "CSV" gives nullopt.
std::optional<FormatoExportacion> FormatoDeNombre(QStringView nombre) {
    if (nombre == QLatin1String("csv"))
        return FormatoExportacion::Csv;
    if (nombre == QLatin1String("hosts"))
        return FormatoExportacion::Hosts;
    if (nombre == QLatin1String("tolvena"))
        return FormatoExportacion::Tolvena;
    return std::nullopt;
}

QByteArray Exportar(const ListaEntradas& lista, FormatoExportacion formato) {
    switch (formato) {
    case FormatoExportacion::Csv:
        return Csv(lista);
    case FormatoExportacion::Hosts:
        return Hosts(lista);
    case FormatoExportacion::Tolvena:
        break;
    }
    return Tolvena(lista);
}

void ExportarAFichero(const ListaEntradas& lista, FormatoExportacion formato, const QString& ruta) {
    EscritorTexto escritor(ruta);
    escritor.EscribirBytes(Exportar(lista, formato));
    // The target is replaced only here; if an exception comes earlier, the writer's destructor
    // drops the temporary file and the old one stays.
    escritor.Cerrar();
}
