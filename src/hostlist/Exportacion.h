// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/Exportador.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

class ListaEntradas;

// "csv", "hosts" or "tolvena", as the command line names them.
std::optional<FormatoExportacion> FormatoDeNombre(QStringView nombre);

// Takes each piece of an export in turn.
using EscribirPieza = std::function<void(QByteArrayView)>;

// The list taken out for other programs, in list order.
QByteArray Exportar(const ListaEntradas& lista, FormatoExportacion formato);
// The same, piece after piece: the whole is never held.
void ExportarPorPiezas(const ListaEntradas& lista, FormatoExportacion formato, const EscribirPieza& escribir);
// Written by replace, as the data file is. Throws EInOutError.
void ExportarAFichero(const ListaEntradas& lista, FormatoExportacion formato, const QString& ruta);
// The export of the data file at `ruta` as loading it into an empty list gives. A file in list order
// (as the program saves it) is read and written as it goes, in pieces of about `bytesPorPieza`, a
// few at once on the worker threads, and never held whole: read once to check its order, once more
// to write it. A file in
// another order is loaded, then written piece after piece. A missing file is an empty list. Throws
// EInOutError, before anything is written when the file cannot be opened or read.
void ExportarFichero(const QString& ruta, FormatoExportacion formato, const EscribirPieza& escribir,
                     qsizetype bytesPorPieza = qsizetype{256} * 1024);
