// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/CargaDeArranque.h"

#include "hostlist/CargaLista.h"
#include "hostlist/ClaseCarpeta.h"
#include "hostlist/FicheroTexto.h"
#include "hostlist/FirmaFichero.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/ListaTipos.h"

#include <QFileInfo>

#include <utility>

CargaDeArranque::CargaDeArranque(const QString& ruta) : ruta_(QFileInfo(ruta).absoluteFilePath()) {
    // Where the file's times and size may lag behind it, the document reads it itself.
    if (!ClaseCarpeta::De(QFileInfo(ruta_).path()).firmaFiable)
        return;
    // The collators and the type base a fresh document's list would give its first load.
    std::shared_ptr<CargaLista> carga;
    {
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        modo_ = lista.ModoOrden();
        carga = std::make_shared<CargaLista>(lista.NuevaCarga());
    }
    tarea_ = Encargo([this, carga] {
        try {
            if (!QFileInfo(ruta_).isFile())
                return;
            LectorTexto lector(ruta_);
            const VersionFichero version{lector.Firma(), lector.Hash()};
            if (abandonada_)
                return;
            std::unique_ptr<ListaPreparada> lista = carga->Preparar(CargaLista::Origen(lector));
            hecha_ = Hecha{version, std::move(lista)};
        } catch (...) {
            // The document's own read meets it again and tells of it.
            hecha_.reset();
        }
    });
}

CargaDeArranque::~CargaDeArranque() {
    abandonada_ = true;
    Esperar();
}

std::optional<CargaDeArranque::Hecha> CargaDeArranque::Tomar(const QString& ruta, Orden modo) {
    Esperar();
    std::optional<Hecha> hecha = std::exchange(hecha_, std::nullopt);
    // Replaced or rewritten since it was read (a new file, size or time): read afresh.
    if (!hecha || modo != modo_ || QFileInfo(ruta).absoluteFilePath() != ruta_ ||
        FirmaFichero::DeRuta(ruta_) != hecha->version.firma)
        return std::nullopt;
    return hecha;
}
