// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/AnfitrionBarrido.h"
#include "hostlist/Historial.h"

#include <vector>

class Documento;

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

    QString Ruta() const override;
    void InsertarEntrada(const QByteArray& nombre, const QByteArray& ip, const QByteArray& tipo) override;
    void InsertarVarias(std::vector<Entrada> entradas) override;
    void EntradaComprobada(const QByteArray& nombre, const QByteArray& antes, const QByteArray& ip) override;
    void GuardarDatos() override;
    void VaciarLista() override;
    // A sweep that failed: its results are dropped and the file loaded again.
    void RecargarLista() override;

private:
    friend class Documento;
    explicit SesionBarrido(Documento& documento) : documento_(&documento) {}

    Documento* documento_;               // null once the document has gone
    std::vector<CambioEntrada> cambios_; // the addresses it changed, types not yet known
};
