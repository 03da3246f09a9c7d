// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/AnfitrionBarrido.h"
#include "hostlist/Historial.h"

#include <QString>

#include <functional>
#include <vector>

class EfectosPendientes;
class ListaEntradas;

// A sweep of the document's list, from Documento::EmpezarBarrido until it goes: it holds the folder's
// sweep lock, and is the host the sweep refills the list through. The entries it puts back go into
// the list alone; what its lookups found is pending for its saves, which are the document's
// transactions, so a save over a file others changed meanwhile sets the addresses onto their
// entries. When it goes, the addresses it changed are one step of the history, and the lock is free.
// Used while its document lives; one that outlives it only goes.
class SesionBarrido : public AnfitrionBarrido {
public:
    ~SesionBarrido() override;
    SesionBarrido(const SesionBarrido&) = delete;
    SesionBarrido& operator=(const SesionBarrido&) = delete;

    QString Ruta() const override { return enlace_.ruta; }
    void InsertarEntrada(const QByteArray& nombre, const QByteArray& ip, const QByteArray& tipo) override;
    void InsertarVarias(std::vector<Entrada> entradas) override;
    void EntradaComprobada(const QByteArray& nombre, const QByteArray& antes, const QByteArray& ip) override;
    void GuardarDatos() override { enlace_.guardar(); }
    void VaciarLista() override;
    // A sweep that failed: its results are dropped and the file loaded again.
    void RecargarLista() override;

private:
    friend class Documento;
    // What the session uses of its document.
    struct Enlace {
        QString ruta;
        ListaEntradas* lista;
        EfectosPendientes* efectos;
        std::function<void()> guardar; // one transaction; throws EInOutError
        std::function<void()> cargar;  // the file read into the list; throws EInOutError
        // The step of the history recorded, and the lock let go.
        std::function<void(std::vector<CambioEntrada> cambios)> terminar;
    };
    explicit SesionBarrido(Enlace enlace) : enlace_(std::move(enlace)) {}
    // The document goes first, and its lock with it.
    void Desligar() { ligada_ = false; }

    Enlace enlace_;
    bool ligada_ = true;
    std::vector<CambioEntrada> cambios_; // the addresses it changed, types not yet known
};
