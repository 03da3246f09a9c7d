// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/Entrada.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <vector>

#include <sys/resource.h>

class ListaEntradas;
class ListaTipos;

// Runs a test in a fresh temporary directory made current, and goes back afterwards.
class DirectorioTemporal {
public:
    DirectorioTemporal();
    ~DirectorioTemporal();
    QString Ruta(const QString& nombre) const { return dir_.filePath(nombre); }
    bool Valido() const { return dir_.isValid(); }

private:
    QTemporaryDir dir_;
    QString anterior_;
};

QByteArray LeerBytes(const QString& ruta);
void EscribirBytes(const QString& ruta, const QByteArray& bytes);
// Writes the data file as editors do: in place, or as a new file renamed over the old one.
void EscribirDeFuera(const QByteArray& bytes, bool renombrando);
// Joins lines with CR LF after each, as the program writes them.
QByteArray LineasCRLF(const std::vector<QByteArray>& lineas);

// A UTF-8 literal as the Windows-1252 bytes the program stores.
QByteArray A(const char* utf8);

// Server names of the list, in list order.
QList<QByteArray> Nombres(const ListaEntradas& lista);
// The type list's texts, in its order.
QList<QByteArray> Tipos(const ListaTipos& tipos);

// The data file's bytes for these entries, in this order.
QByteArray Fichero(const std::vector<Entrada>& entradas);

// The default error report's text for a file error: the message, then "Fichero: " and the file's
// full path.
QString ConFichero(const QString& mensaje, const QString& fichero);

// The message of the EInOutError that f raises, or "(no error)".
QString MensajeDe(const std::function<void()>& f);

// Files may not grow past this size while it lives: writes beyond it fail with EFBIG, as a full disk
// would fail them, and that works for root too.
class LimiteTamano {
public:
    explicit LimiteTamano(rlim_t bytes);
    ~LimiteTamano();

private:
    rlimit anterior_{};
    void (*manejador_)(int) = nullptr;
};

// Root may write any file, so checks of refused access run as an ordinary user while this lives:
// the current directory is handed to that user and the process's ids are switched to it.
class ComoUsuarioCorriente {
public:
    ComoUsuarioCorriente();
    ~ComoUsuarioCorriente();
    bool Listo() const { return listo_; }

private:
    bool cambiado_ = false;
    bool listo_ = true;
};
