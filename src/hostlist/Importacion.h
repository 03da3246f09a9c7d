// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/Entrada.h"

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

// A list brought in from elsewhere. The kind is recognised from the content alone:
//  - Tolvena's own file: three lines per entry (name, address, type), Windows-1252;
//  - a hosts file: "address name [aliases]" lines, '#' comments; the system's own lines left out;
//  - CSV with a header row naming its columns, separated by ',', ';' or tab;
//  - anything else: a plain list, one name per line.
// Line ends may be CR LF, LF or CR; Ctrl-Z ends the text.
enum class ClaseImportacion { Tolvena, Hosts, Csv, Lista };

// Lines (records, for Tolvena's file and CSV) that gave no entry, by why.
struct Omitidas {
    int noEntrada = 0; // not an entry: no name, not of the kind's form
    int sistema = 0;   // the hosts file's own lines: loopback, IPv6 multicast and local net
    int caracter = 0;  // a character the data file cannot keep
    int Total() const { return noEntrada + sistema + caracter; }
};

struct Importacion {
    ClaseImportacion clase = ClaseImportacion::Lista;
    // In the order read; a name may come more than once. An empty address is to be looked up.
    std::vector<Entrada> entradas;
    Omitidas omitidas;
};

// How the bytes are text: a file's bytes are UTF-8 when they are valid UTF-8 (a BOM is dropped) and
// Windows-1252 otherwise, Tolvena's own file always Windows-1252; a pasted text is UTF-8.
enum class Codificacion { Deducida, Utf8 };

// Every text comes out as the data file keeps it: control characters dropped, and an entry holding
// a character Windows-1252 lacks is refused whole. Entries whose kind carries no type (a hosts line
// without a comment, a plain list, a CSV without a type or with it empty) take `tipoPorDefecto`.
Importacion LeerImportacion(QByteArrayView bytes, const QByteArray& tipoPorDefecto,
                            Codificacion codificacion = Codificacion::Deducida);
