// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/TextoDireccion.h"
#include "platform/Resolvedor.h"
#include "platform/TNMEcho.h"

#include <QByteArray>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// A name service whose answers the test controls. A name with a rule is answered after the rule's
// delay; any other name follows `otros` if set, or else waits until the test calls Responder.
// Answers always come through the event loop, as the system's do.
class ResolvedorDePrueba : public Resolvedor {
public:
    struct Regla {
        Direcciones direcciones; // none: the lookup fails
        int demoraMs = 0;

        Regla() = default;
        Regla(Direcciones d, int demora = 0) : direcciones(std::move(d)), demoraMs(demora) {}
        // One IPv4 address, or none.
        Regla(std::optional<quint32> direccion, int demora = 0)
            : Regla(direccion ? Direcciones{*direccion} : Direcciones{}, demora) {}
    };

    std::map<QByteArray, Regla> reglas;
    std::optional<Regla> otros;      // the rule for a name without its own
    bool rechazar = false;           // Resolver refuses to start
    std::vector<QByteArray> pedidos; // every name asked for, in order
    // Called with each name as it is asked for, after it is recorded in `pedidos`.
    std::function<void(const QByteArray&)> alPreguntar;

    // A rule answering `nombre` with one address, dotted or IPv6 (a text that is neither: the lookup fails).
    void Contestar(const QByteArray& nombre, const QByteArray& ip, int demoraMs = 0) {
        const std::optional<DireccionIP> direccion = Direccion(ip);
        reglas[nombre] = {direccion ? Direcciones{*direccion} : Direcciones{}, demoraMs};
    }
    // The same with a whole answer, in its order.
    void Contestar(const QByteArray& nombre, std::initializer_list<QByteArray> ips, int demoraMs = 0) {
        reglas[nombre] = {DireccionesDe(ips), demoraMs};
    }
    static std::optional<DireccionIP> Direccion(const QByteArray& ip) {
        if (const std::optional<quint32> v4 = AnalizarDireccionIPv4(ip))
            return *v4;
        if (const std::optional<DireccionIPv6> v6 = AnalizarDireccionIPv6(ip))
            return *v6;
        return std::nullopt;
    }
    static Direcciones DireccionesDe(std::initializer_list<QByteArray> ips) {
        Direcciones d;
        for (const QByteArray& ip : ips) {
            const std::optional<DireccionIP> direccion = Direccion(ip);
            if (!direccion)
                qFatal("not an address: %s", ip.constData());
            d.push_back(*direccion);
        }
        return d;
    }

    bool Resolver(const QByteArray& nombre, QObject* contexto, Respuesta alTerminar) override {
        pedidos.push_back(nombre);
        if (alPreguntar)
            alPreguntar(nombre);
        if (rechazar)
            return false;
        const auto propia = reglas.find(nombre);
        const Regla* regla = propia != reglas.end() ? &propia->second : otros ? &*otros : nullptr;
        if (!regla) {
            pendientes_.push_back({nombre, contexto, std::move(alTerminar)});
            return true;
        }
        QTimer::singleShot(regla->demoraMs, contexto,
                           [direcciones = regla->direcciones, alTerminar] { alTerminar(direcciones); });
        return true;
    }

    int Pendientes() const { return static_cast<int>(pendientes_.size()); }

    // Answers the oldest waiting lookup of `nombre`; the answer arrives through the event loop.
    bool Responder(const QByteArray& nombre, std::optional<quint32> direccion) {
        return Responder(nombre, direccion ? Direcciones{*direccion} : Direcciones{});
    }
    bool Responder(const QByteArray& nombre, Direcciones direcciones) {
        for (auto it = pendientes_.begin(); it != pendientes_.end(); ++it) {
            if (it->nombre != nombre)
                continue;
            Pendiente p = std::move(*it);
            pendientes_.erase(it);
            if (p.contexto)
                QMetaObject::invokeMethod(
                    p.contexto, [direcciones, f = std::move(p.alTerminar)] { f(direcciones); }, Qt::QueuedConnection);
            return true;
        }
        return false;
    }

private:
    struct Pendiente {
        QByteArray nombre;
        QPointer<QObject> contexto;
        Respuesta alTerminar;
    };
    std::deque<Pendiente> pendientes_;
};
