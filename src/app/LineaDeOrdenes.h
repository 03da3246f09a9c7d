#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the command line asks for: a folder to work in, or an answer to print before ending.
struct Arranque {
    bool terminar = false; // print salida and error, then end with estado
    int estado = 0;
    QString salida;  // for standard output
    QString error;   // for standard error, one line
    QString carpeta; // the folder entered, canonical; when not terminar
    QByteArray datos; // for standard output as they stand, after salida (an export)
};

namespace LineaDeOrdenes {

// Exit status for a command line the program cannot follow.
constexpr int EstadoUso = 2;

// --help and --version, answered before there is a display to connect to. Any other command line
// gives nothing here: it is read once Qt has taken its own options out.
bool EsInformativa(const QStringList& argumentos, Arranque& respuesta);

// --exportar FORMATO: the list of the folder the command line names, written to standard output in
// that format, with no display, no lock and no file touched. Nothing here for any other command line.
bool EsExportacion(const QStringList& argumentos, Arranque& respuesta);

// The whole command line, as Qt leaves it. A folder given (or the user's data folder, created when
// missing) is made the current folder, exactly as if the program had been started there.
Arranque Analizar(const QStringList& argumentos);

// Prints the answer's texts; returns its exit status.
int Responder(const Arranque& respuesta);

} // namespace LineaDeOrdenes
