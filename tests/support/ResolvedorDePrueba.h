#pragma once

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
        std::optional<quint32> direccion; // none: the lookup fails
        int demoraMs = 0;
    };

    std::map<QByteArray, Regla> reglas;
    std::optional<Regla> otros;      // the rule for a name without its own
    bool rechazar = false;           // Resolver refuses to start
    std::vector<QByteArray> pedidos; // every name asked for, in order
    // Called with each name as it is asked for, after it is recorded in `pedidos`.
    std::function<void(const QByteArray&)> alPreguntar;

    // A rule answering `nombre` with the address in dotted text (one that is no address: the lookup fails).
    void Contestar(const QByteArray& nombre, const QByteArray& ip, int demoraMs = 0) {
        reglas[nombre] = {AnalizarDireccionIPv4(ip), demoraMs};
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
        const std::optional<quint32> direccion = regla->direccion;
        QTimer::singleShot(regla->demoraMs, contexto, [direccion, alTerminar] { alTerminar(direccion); });
        return true;
    }

    int Pendientes() const { return static_cast<int>(pendientes_.size()); }

    // Answers the oldest waiting lookup of `nombre`; the answer arrives through the event loop.
    bool Responder(const QByteArray& nombre, std::optional<quint32> direccion) {
        for (auto it = pendientes_.begin(); it != pendientes_.end(); ++it) {
            if (it->nombre != nombre)
                continue;
            Pendiente p = std::move(*it);
            pendientes_.erase(it);
            if (p.contexto)
                QMetaObject::invokeMethod(
                    p.contexto, [direccion, f = std::move(p.alTerminar)] { f(direccion); }, Qt::QueuedConnection);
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
