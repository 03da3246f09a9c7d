// SPDX-License-Identifier: GPL-3.0-or-later
// The document's re-sorts: a big list's rows are ordered on a worker, as a reload is read there.
#include "hostlist/Documento.h"

#include "hostlist/ListaEntradas.h"
#include "hostlist/RecargaDocumento.h"

#include <QMetaObject>

#include <exception>
#include <utility>

void Documento::Reordenar(Orden modo) {
    if (modo == lista_->ModoOrden() && !recarga_)
        return;
    // A big list whose file holds it as it stands, nothing pending: the rows are ordered on a worker,
    // commands waiting as for an outside change, and the order put in place when that is done.
    if (!recarga_ && version_ && efectos_.Vacio() && cambiosAlAnotar_ == cambiosLista_) {
        const FirmaFichero ahora = FirmaFichero::DeRuta(ruta_);
        if (ahora.existe && ahora == version_->firma && ahora.tamano >= BytesParaRecargarAparte) {
            EmpezarReorden(modo);
            return;
        }
    }
    if (!GuardarDatos() || modo == lista_->ModoOrden())
        return;
    const Orden antes = lista_->ModoOrden();
    // The entries just written, under the new order's keys.
    lista_->Reordenar(modo);
    RegistrarReordenado(antes, modo);
}

void Documento::RegistrarReordenado(Orden antes, Orden despues) {
    PasoHistorial paso;
    paso.clase = PasoHistorial::Clase::Reordenar;
    paso.ordenAntes = antes;
    paso.ordenDespues = despues;
    historial_->Registrar(std::move(paso));
}

void Documento::EmpezarReorden(Orden modo) {
    recarga_ = std::make_unique<Recarga>();
    Recarga* const r = recarga_.get();
    r->numero = ++recargas_;
    r->modo = modo;
    r->reorden.emplace(lista_->NuevoReorden(modo));
    r->tarea = Encargo([this, r] {
        try {
            r->reorden->Ordenar();
        } catch (...) {
            r->fallo = std::current_exception();
        }
        AvisarAlTerminar(r->numero);
    });
}

// From the worker: only for this reload or re-sort, as one dropped meanwhile (a transaction took
// the file in) may have been followed by another, whose worker may not be done.
void Documento::AvisarAlTerminar(quint64 numero) {
    QMetaObject::invokeMethod(
        this,
        [this, numero] {
            if (recarga_ && recarga_->numero == numero)
                TerminarRecarga();
        },
        Qt::QueuedConnection);
}

// On the owner's thread, once the worker is done.
void Documento::TerminarReorden(Recarga& r) {
    const Orden antes = lista_->ModoOrden();
    // The watch saw a change meanwhile: it is looked at now.
    if (r.otraVez)
        QMetaObject::invokeMethod(this, &Documento::CambioDeFuera, Qt::QueuedConnection);
    // Nothing changed here meanwhile: the order found goes in, and the file still holds the list.
    // Otherwise the list is re-sorted here.
    const bool alDia = cambiosAlAnotar_ == cambiosLista_;
    if (!r.fallo && lista_->PonerOrden(*r.reorden)) {
        if (alDia)
            cambiosAlAnotar_ = cambiosLista_;
    } else if (lista_->ModoOrden() != *r.modo) {
        lista_->Reordenar(*r.modo);
    }
    if (lista_->ModoOrden() != antes)
        RegistrarReordenado(antes, lista_->ModoOrden());
}
