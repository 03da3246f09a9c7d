// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/Entrada.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

#include <vector>

// A list brought in from elsewhere. The kind is recognised from the content alone:
//  - Tolvena's own file: three lines per entry (name, address, type), Windows-1252; with CR LF line
//    ends its records are recognised whatever most address lines hold;
//  - a hosts file: "address name [aliases]" lines, '#' comments; the system's own lines left out;
//    the comment line the hosts export writes for an entry without an address is that entry;
//  - CSV with a header row naming its columns, separated by ',', ';' or tab;
//  - a first line of two or more such fields naming no column of servers: nothing is read;
//  - anything else: a plain list, one name per line.
// Line ends may be CR LF, LF or CR; Ctrl-Z ends the text.
enum class ClaseImportacion { Tolvena, Hosts, Csv, Lista, SinColumnaServidor };

// Lines (records, for Tolvena's file and CSV) that gave no entry, by why.
struct Omitidas {
    int noEntrada = 0; // not an entry: no name, not of the kind's form
    int sistema = 0;   // the hosts file's own lines: loopback, IPv6 multicast and local net
    int caracter = 0;  // a character the data file cannot keep
    int control = 0;   // a control character inside the name (a file's; a pasted text drops them)
    int comillas = 0;  // a CSV quote never closed
    int Total() const { return noEntrada + sistema + caracter + control + comillas; }
    Omitidas& operator+=(const Omitidas& o) {
        noEntrada += o.noEntrada;
        sistema += o.sistema;
        caracter += o.caracter;
        control += o.control;
        comillas += o.comillas;
        return *this;
    }
};

struct Importacion {
    ClaseImportacion clase = ClaseImportacion::Lista;
    // In the order read; a name may come more than once. An empty address is to be looked up.
    std::vector<Entrada> entradas;
    Omitidas omitidas;
};

// How the bytes are text: a file's bytes are UTF-16 when they begin with its byte-order mark, UTF-8
// when they are valid UTF-8 (a BOM is dropped) and Windows-1252 otherwise, Tolvena's own file
// Windows-1252 unless UTF-16; a pasted or dropped text is UTF-8.
enum class Codificacion { Deducida, Utf8 };

// Every text comes out as the data file keeps it, or its entry is refused and counted: a character
// Windows-1252 lacks, a CR, or (in a file) a control character inside the name. A pasted text is
// typing: its control characters are dropped. Entries whose record carries no type (a hosts line
// without a comment, a plain list, a CSV without a type or with it empty, not "") take `tipoPorDefecto`;
// given a null one, their type stays null, for the caller to choose (a type given is never null).
Importacion LeerImportacion(QByteArrayView bytes, const QByteArray& tipoPorDefecto,
                            Codificacion codificacion = Codificacion::Deducida);

// The names a CSV header may give the column of servers, as a user would write them.
const QStringList& NombresColumnaServidor();
