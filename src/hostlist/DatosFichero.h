// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/Entrada.h"
#include "hostlist/FirmaFichero.h"

#include <QString>

class LectorTexto;
class ListaEntradas;
class ListaTipos;

// The data file: three lines per entry (name, address, type), CR LF after each.
inline const QString NombreFicheroDatos = QStringLiteral("IP_Data.dat");

// One version of the file, as this program read or wrote it: the file itself and its bytes' hash.
struct VersionFichero {
    FirmaFichero firma;
    size_t hash = 0;

    bool operator==(const VersionFichero& o) const { return firma == o.firma && hash == o.hash; }
    bool operator!=(const VersionFichero& o) const { return !(*this == o); }
};

// Reads every record into the list (the list is not emptied first). A missing file is created
// empty. Throws EInOutError.
VersionFichero LeerFicheroDatos(ListaEntradas& lista, const QString& ruta = NombreFicheroDatos);
// Rewrites the file from the list in list order and rebuilds the type list from the entries.
// The caller keeps a combo box's edit text. Throws EInOutError; a failed save leaves the old file.
VersionFichero EscribirFicheroDatos(const ListaEntradas& lista, ListaTipos& tipos,
                                    const QString& ruta = NombreFicheroDatos);
