// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/DireccionIPv6.h"

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

// One address of a name service's answer: IPv4 in host byte order, or IPv6.
using DireccionIP = std::variant<quint32, DireccionIPv6>;

// Asks a name service for a host's addresses, IPv4 and IPv6 alike. The answer is delivered on the
// thread of `contexto` through its event loop (a queued call), never synchronously inside Resolver.
class Resolvedor {
public:
    // The answer's addresses in the name service's order; none when the name does not resolve. The
    // system's resolver gives a name's IPv4 addresses alone when it has any.
    using Direcciones = std::vector<DireccionIP>;
    using Respuesta = std::function<void(Direcciones direcciones)>;
    virtual ~Resolvedor() = default;
    // Returns false when the lookup could not even be started (no answer will come).
    virtual bool Resolver(const QByteArray& nombre, QObject* contexto, Respuesta alTerminar) = 0;
};

// The address a lookup keeps of an answer, as text: its first IPv4 address, or, when it has none,
// its first IPv6 address; nothing for an empty answer. So a name that has an IPv4 address keeps the
// one an IPv4-only lookup gave it.
std::optional<QByteArray> DireccionElegida(const Resolvedor::Direcciones& direcciones);

// getaddrinfo on a worker thread, for IPv4 and then, when a name has no IPv4 address, for IPv6;
// non-ASCII names go through IDNA first.
std::shared_ptr<Resolvedor> ResolvedorDelSistema();
