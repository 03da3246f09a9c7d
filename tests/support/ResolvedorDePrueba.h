#pragma once

#include "Resolvedor.h"

#include <QByteArray>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <map>
#include <optional>
#include <vector>

// A name service whose answers the test controls. A name with a rule is answered after the rule's
// delay; any other name waits until the test calls Responder. Answers always come through the
// event loop, as the system's do.
class ResolvedorDePrueba : public Resolvedor {
public:
    struct Regla {
        std::optional<quint32> direccion; // none: the lookup fails
        int demoraMs = 0;
    };

    std::map<QByteArray, Regla> reglas;
    bool rechazar = false;           // Resolver refuses to start
    std::vector<QByteArray> pedidos; // every name asked for, in order

    bool Resolver(const QByteArray& nombre, QObject* contexto, Respuesta alTerminar) override {
        pedidos.push_back(nombre);
        if (rechazar)
            return false;
        const auto regla = reglas.find(nombre);
        if (regla == reglas.end()) {
            pendientes_.push_back({nombre, contexto, std::move(alTerminar)});
            return true;
        }
        const std::optional<quint32> direccion = regla->second.direccion;
        QTimer::singleShot(regla->second.demoraMs, contexto, [direccion, alTerminar] { alTerminar(direccion); });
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
