// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/Exportacion.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// What the command line asks for: a folder to work in, or an answer to print before ending.
struct Arranque {
    bool terminar = false; // print salida and error, then end with estado
    int estado = 0;
    QString salida;   // for standard output
    QString error;    // for standard error, one line
    QString carpeta;  // the folder entered, canonical; when not terminar
    QByteArray datos; // for standard output as they stand, after salida
    // An export of this data file to standard output, after salida: written as it is made.
    QString exportarDe;
    FormatoExportacion formato = FormatoExportacion::Csv;
};

namespace LineaDeOrdenes {

// Exit status for a command line the program cannot follow.
constexpr int EstadoUso = 2;

// --help and --version.
bool EsInformativa(const QStringList& argumentos, Arranque& respuesta);

// The whole command line, Qt's own options already taken out, read before there is a display to
// connect to. --exportar FORMATO is answered here: the folder's list in that format, touching no
// file and taking no lock. A folder given (or the user's data folder, created when missing) is made the current
// folder, exactly as if the program had been started there. `crudos`, when given, holds the same
// arguments as the system passed them: a folder is entered by those bytes, since a name that is not
// UTF-8 does not survive the decoding into `argumentos`.
Arranque Analizar(const QStringList& argumentos, const QList<QByteArray>& crudos = {});

// Prints the answer's texts; returns its exit status.
int Responder(const Arranque& respuesta);

} // namespace LineaDeOrdenes
