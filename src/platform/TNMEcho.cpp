// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TNMEcho.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace {

// inet_addr's error value: a text that parses to it is looked up like a name.
constexpr quint32 TodosUnos = 0xFFFFFFFFu;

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

int ValorDigito(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool EsDigitoDecimal(char c) {
    return c >= '0' && c <= '9';
}

// An IPv6 address typed as itself, bare or in the brackets a URL puts around it.
std::optional<DireccionIPv6> DireccionIPv6Escrita(const QByteArray& host) {
    if (host.size() > 2 && host.startsWith('[') && host.endsWith(']'))
        return AnalizarDireccionIPv6(host.mid(1, host.size() - 2));
    return AnalizarDireccionIPv6(host);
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
    if (Host.size() > LongitudMaximaHost)
        throw ESockError();

    if (const std::optional<QByteArray> propia = DireccionSinConsulta(Host)) {
        Resuelto(*propia);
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

void TNMEcho::Resuelto(const QByteArray& direccion) {
    remoteIP_ = direccion;
    if (OnHostResolved)
        OnHostResolved(this);
}

std::optional<QByteArray> DireccionSinConsulta(const QByteArray& host) {
    const std::optional<quint32> numerica = AnalizarDireccionIPv4(host);
    if (numerica && *numerica != TodosUnos)
        return DireccionPunteada(*numerica);
    if (const std::optional<DireccionIPv6> v6 = DireccionIPv6Escrita(host))
        return TextoDireccionIPv6(*v6);
    return std::nullopt;
}

std::optional<quint32> AnalizarDireccionIPv4(const QByteArray& texto) {
    quint64 partes[4] = {};
    int cuenta = 0;
    const char* p = texto.constBegin();
    const char* const fin = texto.constEnd();
    for (;;) {
        // Each part is a C integer constant: 0x... hexadecimal, 0... octal, otherwise decimal.
        if (p == fin || !EsDigitoDecimal(*p))
            return std::nullopt;
        int base = 10;
        if (*p == '0') {
            base = 8;
            if (fin - p > 2 && (p[1] == 'x' || p[1] == 'X') && ValorDigito(p[2]) >= 0) {
                base = 16;
                p += 2;
            }
        }
        quint64 valor = 0;
        for (; p != fin; ++p) {
            const int d = ValorDigito(*p);
            if (d < 0 || d >= base)
                break;
            valor = valor * base + d;
            if (valor > 0xFFFFFFFFu)
                return std::nullopt;
        }
        partes[cuenta++] = valor;
        if (p == fin || *p != '.')
            break;
        if (cuenta == 4 || valor > 0xFF)
            return std::nullopt;
        ++p;
    }
    // As inet_aton: a blank may end the address, and whatever follows it is not looked at.
    const auto blanco = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    if (p != fin && !blanco(*p))
        return std::nullopt;

    // The last part fills the bytes the others leave: a.b.c takes c as 16 bits, a.b takes b as 24.
    static constexpr quint64 MaximoUltima[4] = {0xFFFFFFFFu, 0xFFFFFFu, 0xFFFFu, 0xFFu};
    if (partes[cuenta - 1] > MaximoUltima[cuenta - 1])
        return std::nullopt;
    quint32 direccion = static_cast<quint32>(partes[cuenta - 1]);
    for (int i = 0; i < cuenta - 1; ++i)
        direccion |= static_cast<quint32>(partes[i]) << (24 - 8 * i);
    return direccion;
}

QByteArray DireccionPunteada(quint32 direccion) {
    return QByteArray::number(direccion >> 24) + '.' + QByteArray::number((direccion >> 16) & 0xFF) + '.' +
           QByteArray::number((direccion >> 8) & 0xFF) + '.' + QByteArray::number(direccion & 0xFF);
}

#include "TNMEcho.moc"
