// SPDX-License-Identifier: GPL-3.0-or-later
#include "checkall/MotorBarrido.h"

#include "checkall/LectorFicheroTemp.h"
#include "hostlist/AnfitrionBarrido.h"
#include "hostlist/EInOutError.h"
#include "hostlist/Entrada.h"
#include "hostlist/FicheroTexto.h"
#include "hostlist/Registros.h"
#include "platform/TNMEcho.h"

#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <utility>

namespace {

// A work file already gone is no failure: another program's sweep of the same folder deletes the
// same name when it ends, and this sweep had read its own pairs by then.
void BorrarFicheroTemp() {
    if (std::remove(QFile::encodeName(NombreFicheroTemp).constData()) != 0 && errno != ENOENT)
        throw EInOutError(errno, NombreFicheroTemp);
}

} // namespace

MotorBarrido::MotorBarrido(AnfitrionBarrido& anfitrion, QObject* parent)
    : QObject(parent), anfitrion_(anfitrion), timer_(new QTimer(this)), echo_(new TNMEcho(this)) {
    timer_->setTimerType(Qt::PreciseTimer); // no interval, no ticks until the sweep starts them
    connect(timer_, &QTimer::timeout, this, &MotorBarrido::TimerTimer);
    echo_->OnHostResolved = [this](TNMEcho* sender) { EchoHostResolved(sender); };
}

MotorBarrido::~MotorBarrido() = default;

void MotorBarrido::Iniciar() {
    if (estado_ != Estado::SinEmpezar)
        return;
    estado_ = Estado::Preparando;
    try {
        ultimoLeido_ = false;
        totalEntradas_ = 0;
        {
            LectorTexto datos(anfitrion_.Ruta());
            EscritorTexto temp(NombreFicheroTemp);
            while (!datos.Eof()) {
                Entrada e = LeerRegistro(datos); // the address is looked up anew
                temp.EscribirLinea(e.nombre);
                temp.EscribirLinea(e.tipo);
                alEmpezar_.push_back(std::move(e));
                ++totalEntradas_;
            }
            temp.Cerrar();
        }
        emit Contadas(totalEntradas_);
        ficheroTemp_ = LectorFicheroTemp::Abrir(NombreFicheroTemp);
        entradasHechas_ = 0;
        anfitrion_.VaciarLista();
        estado_ = Estado::Esperando;
        if (totalEntradas_ == 0) {
            // No pair will ever be read, so no result would end the sweep: it ends here.
            Terminar(Motivo::Completo);
            return;
        }
        timer_->start(IntervaloTicks);
    } catch (const std::exception& e) {
        Terminar(Motivo::Error, &e);
    }
}

void MotorBarrido::TimerTimer() {
    if (estado_ != Estado::Esperando)
        return;
    try {
        if (ficheroTemp_->Eof())
            return;
        estado_ = Estado::Consultando;
        const QByteArray nombre = ficheroTemp_->LeerLinea();
        tipoActual_ = ficheroTemp_->LeerLinea();
        ++entradasHechas_;
        emit EntradaEmpezada(entradasHechas_, nombre);
        if (ficheroTemp_->Eof())
            ultimoLeido_ = true;

        echo_->Host = nombre;
        try {
            echo_->ResolveRemoteHost(); // keeps the event loop running, so ticks come in meanwhile
        } catch (const std::exception&) {
            // Once the result is in, an error comes from what follows it: recording the entry
            // again as not found would store it twice.
            if (estado_ != Estado::Consultando && estado_ != Estado::Parando)
                throw;
            RegistrarFallo();
        }
    } catch (const std::exception& e) {
        Terminar(Motivo::Error, &e);
    }
}

void MotorBarrido::EchoHostResolved(TNMEcho* sender) {
    ultimoFallido_ = false;
    Registrar(sender->Host, sender->RemoteIP());
}

void MotorBarrido::RegistrarFallo() {
    ultimoFallido_ = true; // after the last entry the work file stays, with every pair
    Registrar(echo_->Host, SinResolver);
}

void MotorBarrido::Registrar(const QByteArray& nombre, const QByteArray& ip) {
    anfitrion_.InsertarEntrada(nombre, ip, tipoActual_);
    const bool parar = estado_ == Estado::Parando;
    estado_ = Estado::Esperando;
    // Pairs come in the data file's order, unless someone rewrote the work file meanwhile.
    const size_t i = static_cast<size_t>(resultado_.comprobadas++);
    if (i < alEmpezar_.size() && alEmpezar_[i].nombre == nombre) {
        const QByteArray& antes = alEmpezar_[i].ip;
        anfitrion_.EntradaComprobada(nombre, antes, ip);
        emit EntradaComprobada(nombre, antes, ip);
        if (antes != ip)
            resultado_.cambios.push_back({nombre, antes, ip});
    }
    if (ultimoLeido_)
        Terminar(Motivo::Completo);
    else if (parar)
        Terminar(Motivo::Detenido);
}

void MotorBarrido::Detener(bool avisar) {
    if (estado_ != Estado::Esperando && estado_ != Estado::Consultando && estado_ != Estado::Parando)
        return;
    avisar_ = avisar_ && avisar;
    timer_->stop();
    if (estado_ == Estado::Esperando)
        Terminar(Motivo::Detenido);
    else
        estado_ = Estado::Parando; // the lookup in flight ends it
}

template <typename F> void MotorBarrido::Intentar(F&& paso) {
    try {
        std::forward<F>(paso)();
    } catch (const std::exception& e) {
        emit Fallo(e);
    }
}

// Every end comes here, once. Nothing here throws, since it may run inside the lookup call, whose
// failure branch would record the entry a second time.
void MotorBarrido::Terminar(Motivo motivo, const std::exception* error) {
    if (estado_ == Estado::Terminando || estado_ == Estado::Terminado) {
        if (error)
            emit Fallo(*error);
        return;
    }
    const bool listaVaciada = estado_ != Estado::Preparando;
    // No tick may start another entry while a report is up, nor a stop end the sweep again.
    estado_ = Estado::Terminando;
    timer_->stop();
    ficheroTemp_.reset();
    switch (motivo) {
    case Motivo::Completo:
        // The list holds every result: whatever fails now, it is kept.
        if (!ultimoFallido_)
            Intentar([] { BorrarFicheroTemp(); });
        // A failed save leaves the whole list here for the next one.
        Intentar([this] { anfitrion_.GuardarDatos(); });
        break;
    case Motivo::Detenido: {
        resultado_.interrumpido = true;
        // Pairs are put back in order, so the ones not yet back are the rest of the list as it began.
        const auto puestas = std::min(alEmpezar_.size(), static_cast<size_t>(resultado_.comprobadas));
        std::vector<Entrada> resto(std::make_move_iterator(alEmpezar_.begin() + static_cast<std::ptrdiff_t>(puestas)),
                                   std::make_move_iterator(alEmpezar_.end()));
        Intentar([&] { anfitrion_.InsertarVarias(std::move(resto)); });
        Intentar([this] { anfitrion_.GuardarDatos(); });
        Intentar([] { BorrarFicheroTemp(); });
        break;
    }
    case Motivo::Error:
        emit Fallo(*error);
        // Short of results, the list is loaded again: the data file still holds the whole list
        // saved when the sweep began.
        if (listaVaciada && resultado_.comprobadas < totalEntradas_) {
            resultado_.recargada = true;
            Intentar([this] { anfitrion_.RecargarLista(); });
        }
        break;
    }
    estado_ = Estado::Terminado;
    alEmpezar_ = {};
    ResultadoBarrido resultado = std::move(resultado_);
    resultado.total = totalEntradas_;
    resultado.avisar = avisar_;
    emit Terminado(resultado);
}
