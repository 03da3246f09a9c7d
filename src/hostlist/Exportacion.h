// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

class ListaEntradas;

// The list taken out for other programs, in list order:
//  - CSV: UTF-8 with BOM, comma-separated, RFC 4180 quoting, CR LF, header "Servidor,Dirección IP,Tipo";
//  - hosts: "address<TAB>name", the type as a "# " comment at the end; an entry whose address is
//    no IP address or whose name cannot stand in a hosts file is kept as a "# " comment line;
//    UTF-8, international names in their ASCII form;
//  - Tolvena: the data file's own bytes.
enum class FormatoExportacion { Csv, Hosts, Tolvena };

// "csv", "hosts" or "tolvena", as the command line names them.
std::optional<FormatoExportacion> FormatoDeNombre(QStringView nombre);

QByteArray Exportar(const ListaEntradas& lista, FormatoExportacion formato);
// Written by replace, as the data file is. Throws EInOutError.
void ExportarAFichero(const ListaEntradas& lista, FormatoExportacion formato, const QString& ruta);
