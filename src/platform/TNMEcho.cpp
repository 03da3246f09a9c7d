// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TNMEcho.h"

#include "hostlist/TextoDireccion.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace {

std::shared_ptr<Resolvedor>& ResolvedorPorDefecto() {
    static std::shared_ptr<Resolvedor> resolvedor;
    return resolvedor;
}

// Everything here runs on the GUI thread.
int EsperasEnCurso = 0;

// Announces the end of all waits once for the program; every component passes it on as its own signal.
class AvisoEsperas : public QObject {
    Q_OBJECT
signals:
    void Terminadas();
};

AvisoEsperas& Aviso() {
    static AvisoEsperas aviso;
    return aviso;
}

} // namespace

// One lookup's answer, shared with the resolver's callback, which may outlive the waiting call.
struct TNMEcho::Consulta {
    bool terminada = false;
    std::optional<QByteArray> direccion; // the address kept of the answer, as text
    QEventLoop* bucle = nullptr;         // set while the call waits
};

// Counts a lookup as waiting from the start of its wait to the end of its call (host-resolved handler
// included), so that a close deferred until all waits end runs only after the handler has.
class TNMEcho::EsperaEnCurso {
public:
    EsperaEnCurso(TNMEcho* echo, std::shared_ptr<Consulta> consulta) : echo_(echo) {
        echo->espera_ = std::move(consulta);
        ++EsperasEnCurso;
    }
    ~EsperaEnCurso() {
        if (echo_)
            echo_->espera_.reset();
        if (--EsperasEnCurso == 0)
            AvisarAlVolverAlBucle();
    }
    EsperaEnCurso(const EsperaEnCurso&) = delete;
    EsperaEnCurso& operator=(const EsperaEnCurso&) = delete;

private:
    // A deferred delete is carried out only once control is back in the event loop that was running
    // when it was asked for, never inside a loop opened meanwhile (the failure routine's message box,
    // say): so the signal comes after the command that ran the lookup has finished.
    static void AvisarAlVolverAlBucle() {
        if (!QCoreApplication::instance())
            return;
        auto* aviso = new QObject;
        QObject::connect(aviso, &QObject::destroyed, [] {
            if (EsperasEnCurso == 0)
                emit Aviso().Terminadas();
        });
        aviso->deleteLater();
    }

    QPointer<TNMEcho> echo_;
};

TNMEcho::TNMEcho(QObject* parent) : QObject(parent) {
    resolvedor_ = ResolvedorPorDefecto() ? ResolvedorPorDefecto() : ResolvedorDelSistema();
    connect(&Aviso(), &AvisoEsperas::Terminadas, this, &TNMEcho::TodasLasEsperasTerminadas);
}

TNMEcho::~TNMEcho() {
    // A call still waiting on this component ends as a failure.
    if (espera_ && espera_->bucle)
        espera_->bucle->quit();
}

TNMEcho::ResolvedorTemporal::ResolvedorTemporal(std::shared_ptr<Resolvedor> resolvedor)
    : SustitucionTemporal(ResolvedorPorDefecto(), std::move(resolvedor)) {}

int TNMEcho::EsperasActivas() {
    return EsperasEnCurso;
}

void TNMEcho::ResolveRemoteHost() {
    if (Consultando())
        throw ESockError(); // one lookup at a time
    remoteIP_.clear();
    const Inmediata inmediata = RespuestaInmediata(Host);
    if (inmediata.fallo)
        throw ESockError();
    if (inmediata.direccion) {
        Resuelto(*inmediata.direccion);
        return;
    }

    auto consulta = std::make_shared<Consulta>();
    const bool empezada = resolvedor_->Resolver(Host, this, [consulta](const Resolvedor::Direcciones& direcciones) {
        consulta->terminada = true;
        consulta->direccion = DireccionElegida(direcciones);
        if (consulta->bucle)
            consulta->bucle->quit();
    });
    if (!empezada)
        throw ESockError();

    QPointer<TNMEcho> yo(this);
    EsperaEnCurso espera(this, consulta);
    {
        QEventLoop bucle;
        QTimer limite;
        if (TimeOut > 0) {
            limite.setSingleShot(true);
            connect(&limite, &QTimer::timeout, &bucle, &QEventLoop::quit);
            limite.start(TimeOut);
        }
        consulta->bucle = &bucle;
        if (!consulta->terminada)
            bucle.exec();
        consulta->bucle = nullptr;
    }
    // No answer: the time limit ran out, the component was destroyed, or the program is quitting.
    if (!yo || !consulta->terminada || !consulta->direccion)
        throw ESockError();
    Resuelto(*consulta->direccion);
}

TNMEcho::Inmediata TNMEcho::RespuestaInmediata(const QByteArray& host) {
    if (host.size() > LongitudMaximaHost)
        return {true, std::nullopt};
    return {false, DireccionSinConsulta(host)};
}

void TNMEcho::Resuelto(const QByteArray& direccion) {
    remoteIP_ = direccion;
    if (OnHostResolved)
        OnHostResolved(this);
}

#include "TNMEcho.moc"
