// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/CargaLista.h"
#include "hostlist/DatosFichero.h"
#include "hostlist/FirmaFichero.h"
#include "hostlist/ListaPreparada.h"
#include "hostlist/Paralelo.h"
#include "hostlist/Reorden.h"

#include <QtGlobal>

#include <exception>
#include <memory>
#include <optional>

// A file this big takes tens of milliseconds to read, parse and order: an outside change to it is
// taken in on a worker, the window redrawn meanwhile. A smaller one is taken in at once.
inline constexpr qint64 BytesParaRecargarAparte = 4 * 1024 * 1024;

// The worker's part of a document's reload or re-sort: its result, and what the list and the file
// were when it began.
struct RecargaDocumento {
    FirmaFichero ahora;                     // the file as the watch saw it
    std::optional<VersionFichero> conocida; // version_ when it began
    quint64 cambios = 0;                    // cambiosLista_ when it began
    quint64 numero = 0;                     // of the reloads begun, this one
    bool otraVez = false;                   // the watch saw another change meanwhile
    std::optional<CargaLista> carga;        // made here, run by the worker
    VersionFichero leida;
    bool mismosBytes = false;
    std::unique_ptr<ListaPreparada> lista;
    std::optional<Orden> modo; // a re-sort: the rows' order under this mode
    std::optional<Reorden> reorden;
    std::exception_ptr fallo; // the EInOutError of reading
    Encargo tarea;
};
