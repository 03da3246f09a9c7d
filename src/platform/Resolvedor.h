#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

// Asks a name service for a host's first IPv4 address. The answer is delivered on the thread of
// `contexto` through its event loop (a queued call), never synchronously inside Resolver.
class Resolvedor {
public:
    using Respuesta = std::function<void(std::optional<quint32> direccion)>; // host byte order
    virtual ~Resolvedor() = default;
    // Returns false when the lookup could not even be started (no answer will come).
    virtual bool Resolver(const QByteArray& nombre, QObject* contexto, Respuesta alTerminar) = 0;
};

// getaddrinfo on a worker thread, IPv4 only; non-ASCII names go through IDNA first.
std::shared_ptr<Resolvedor> ResolvedorDelSistema();
