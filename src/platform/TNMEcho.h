// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ESockError.h"
#include "platform/Resolvedor.h"
#include "platform/SustitucionTemporal.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The host-lookup component. ResolveRemoteHost returns only when the lookup has ended; while it
// waits it keeps the event loop running (a nested QEventLoop, no polling).
//  - a numeric host text (inet_aton's notation, not all-ones), or an IPv6 address bare or in
//    brackets, resolves to itself at once;
//  - a name is resolved by the resolver, and its first IPv4 address kept, or else its first IPv6;
//  - on success OnHostResolved runs inside the call as its last step; on failure (also: a host
//    text longer than LongitudMaximaHost, a lookup that cannot start, a time limit run out, the
//    component destroyed during the wait), or when OnHostResolved throws, the exception leaves
//    the call. A lookup nested inside another's wait ends first.
class TNMEcho : public QObject {
    Q_OBJECT
public:
    static constexpr int LongitudMaximaHost = 127;

    explicit TNMEcho(QObject* parent = nullptr);
    ~TNMEcho() override;

    QByteArray Host; // Windows-1252, used exactly as set
    int TimeOut = 0; // milliseconds; 0: no time limit
    std::function<void(TNMEcho* sender)> OnHostResolved;

    void ResolveRemoteHost();                               // throws ESockError, or whatever OnHostResolved throws
    QByteArray RemoteIP() const { return remoteIP_; }       // the last lookup's address as text
    bool Consultando() const { return espera_ != nullptr; } // a lookup of this component is under way

    // While one of these lives, new components use its resolver (tests install their own; null: the
    // system's). The one before it comes back when it goes, so a fixture inside another leaves the
    // outer one's.
    class ResolvedorTemporal : public SustitucionTemporal<std::shared_ptr<Resolvedor>> {
    public:
        explicit ResolvedorTemporal(std::shared_ptr<Resolvedor> resolvedor);
    };
    void SetResolvedor(std::shared_ptr<Resolvedor> resolvedor) { resolvedor_ = std::move(resolvedor); }
    const std::shared_ptr<Resolvedor>& ResolvedorEnUso() const { return resolvedor_; }
    // Lookups waiting anywhere in the program (nested waits count each); a lookup counts until its
    // call returns, host-resolved handler included.
    static int EsperasActivas();

    // What a host text gets before any resolver is asked, in every lookup of host texts (one here,
    // many at once in an import): a text longer than LongitudMaximaHost fails, one that is an
    // address of its own (DireccionSinConsulta) is that address; for any other, neither, and the
    // resolver is asked.
    struct Inmediata {
        bool fallo = false;
        std::optional<QByteArray> direccion;
    };
    static Inmediata RespuestaInmediata(const QByteArray& host);

signals:
    // Emitted by every component when the last waiting lookup of the program has ended, once control
    // is back in the event loop the command that ran it came from (not inside a message box the
    // command opens after the lookup).
    void TodasLasEsperasTerminadas();

private:
    struct Consulta;
    class EsperaEnCurso;
    void Resuelto(const QByteArray& direccion);

    std::shared_ptr<Resolvedor> resolvedor_;
    QByteArray remoteIP_;
    std::shared_ptr<Consulta> espera_; // the lookup this component waits for, if any
};
