// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/Entrada.h"

#include <QByteArray>
#include <QByteArrayView>

// The formats the list is taken out in, for other programs:
//  - CSV: UTF-8 with BOM, comma-separated, RFC 4180 quoting, CR LF, header "Servidor,Dirección IP,Tipo";
//    a cell a spreadsheet would run as a formula is written behind an apostrophe, an empty one as "";
//  - hosts: "address<TAB>name", the type as a "# " comment at the end; an entry whose address is
//    no IP address or whose name cannot stand in a hosts file is kept as a "# " comment line, which
//    the import reads back for an entry without an address; UTF-8, international names in their
//    ASCII form. Every entry is one line: a control character shows as a blank in a comment;
//  - Tolvena: the data file's own bytes.
enum class FormatoExportacion { Csv, Hosts, Tolvena };

// Lays out one entry after another in a format.
class Exportador {
public:
    explicit Exportador(FormatoExportacion formato) : formato_(formato) {}

    // What comes before the first entry.
    QByteArray Cabecera() const;
    void Anadir(QByteArray& r, const Entrada& e) const;
    void Anadir(QByteArray& r, QByteArrayView nombre, QByteArrayView ip, QByteArrayView tipo) const;

private:
    FormatoExportacion formato_;
};
