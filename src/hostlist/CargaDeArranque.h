// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/Claves.h"
#include "hostlist/DatosFichero.h"
#include "hostlist/ListaPreparada.h"
#include "hostlist/Paralelo.h"

#include <QString>

#include <atomic>
#include <memory>
#include <optional>

// The data file read and its list prepared on a worker while the window system starts, for the
// document's first load to take: a start then waits for the longer of the two, not for both. It only
// reads: a missing file is left for the document to create, and a read that fails is left for the
// document's own read to meet and tell. Made on the thread the document will live on.
class CargaDeArranque {
public:
    explicit CargaDeArranque(const QString& ruta = NombreFicheroDatos);
    ~CargaDeArranque(); // waits for the worker, which prepares nothing more once it has read
    CargaDeArranque(const CargaDeArranque&) = delete;
    CargaDeArranque& operator=(const CargaDeArranque&) = delete;

    struct Hecha {
        VersionFichero version;
        std::unique_ptr<ListaPreparada> lista;
    };

    // What an empty list of a fresh document would be after reading `ruta` under `modo`: nothing
    // when the load was of another file or mode, failed, or the file is no longer the one it read.
    // Given once.
    std::optional<Hecha> Tomar(const QString& ruta, Orden modo);
    // Until the worker is done: the file has been read, if it is to be, by then.
    void Esperar() { tarea_.Esperar(); }

private:
    QString ruta_; // absolute
    Orden modo_ = Orden::PorNombre;
    std::optional<Hecha> hecha_;
    std::atomic<bool> abandonada_{false};
    Encargo tarea_;
};
