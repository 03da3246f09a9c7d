// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/Exportador.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

class ListaEntradas;

// "csv", "hosts" or "tolvena", as the command line names them.
std::optional<FormatoExportacion> FormatoDeNombre(QStringView nombre);

// The list taken out for other programs, in list order.
QByteArray Exportar(const ListaEntradas& lista, FormatoExportacion formato);
// Written by replace, as the data file is. Throws EInOutError.
void ExportarAFichero(const ListaEntradas& lista, FormatoExportacion formato, const QString& ruta);
