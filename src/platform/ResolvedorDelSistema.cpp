// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Resolvedor.h"

#include "hostlist/Ansi.h"

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// How a worker reaches the object the answer is for. The object's destruction clears `destino`
// under the lock, so the worker never posts to an object that is gone; an answer already posted is
// dropped by Qt with the object.
struct Entrega {
    std::mutex cerrojo;
    QObject* destino = nullptr;
    QMetaObject::Connection alDestruir;
};

// The name as the name service takes it: ASCII as it stands, anything else in its IDNA form.
std::optional<QByteArray> NombreParaConsulta(const QByteArray& nombre) {
    if (nombre.contains('\0'))
        return std::nullopt; // getaddrinfo would look up only the part before it
    return NombreAscii(nombre);
}

// An answer's IPv6 address. Its zone as the system writes it (a link-local address's interface
// name), or its number where that name is none a URL can carry.
DireccionIPv6 DireccionDe(const sockaddr_in6& s) {
    DireccionIPv6 d;
    std::copy_n(s.sin6_addr.s6_addr, d.bytes.size(), d.bytes.begin());
    if (s.sin6_scope_id == 0)
        return d;
    char texto[NI_MAXHOST];
    const auto* direccion = reinterpret_cast<const sockaddr*>(&s);
    if (getnameinfo(direccion, sizeof s, texto, sizeof texto, nullptr, 0, NI_NUMERICHOST) == 0)
        if (const std::optional<DireccionIPv6> escrita = AnalizarDireccionIPv6(texto))
            return *escrita;
    d.zona = QByteArray::number(s.sin6_scope_id);
    return d;
}

// The addresses of one family, in the name service's order.
void AnadirDirecciones(const QByteArray& nombre, int familia, Resolvedor::Direcciones& direcciones) {
    addrinfo pistas{};
    pistas.ai_family = familia;
    pistas.ai_socktype = SOCK_STREAM; // one answer per address, not one per socket type
    addrinfo* respuesta = nullptr;
    if (getaddrinfo(nombre.constData(), nullptr, &pistas, &respuesta) != 0)
        return;
    for (const addrinfo* a = respuesta; a; a = a->ai_next) {
        if (a->ai_family == AF_INET && familia == AF_INET)
            direcciones.emplace_back(ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr));
        else if (a->ai_family == AF_INET6 && familia == AF_INET6)
            direcciones.emplace_back(DireccionDe(*reinterpret_cast<const sockaddr_in6*>(a->ai_addr)));
    }
    freeaddrinfo(respuesta);
}

// IPv4 first, and IPv6 only for a name without an IPv4 address: a question for both at once waits
// for both answers, and some name servers never answer an IPv6 question, which would hold every
// IPv4 name up for the resolver's whole time limit.
Resolvedor::Direcciones DireccionesDe(const QByteArray& nombre) {
    Resolvedor::Direcciones direcciones;
    AnadirDirecciones(nombre, AF_INET, direcciones);
    if (direcciones.empty())
        AnadirDirecciones(nombre, AF_INET6, direcciones);
    return direcciones;
}

// One detached thread per lookup: getaddrinfo cannot be cancelled, and a lookup the program no
// longer waits for must not hold up the end of the program.
class ResolvedorGetaddrinfo final : public Resolvedor {
public:
    bool Resolver(const QByteArray& nombre, QObject* contexto, Respuesta alTerminar) override {
        std::optional<QByteArray> consulta = NombreParaConsulta(nombre);
        if (!consulta)
            return false;
        auto entrega = std::make_shared<Entrega>();
        entrega->destino = contexto;
        entrega->alDestruir = QObject::connect(contexto, &QObject::destroyed, [entrega] {
            const std::lock_guard<std::mutex> cierre(entrega->cerrojo);
            entrega->destino = nullptr;
        });
        try {
            std::thread([entrega, nombre = std::move(*consulta), alTerminar = std::move(alTerminar)] {
                Resolvedor::Direcciones direcciones = DireccionesDe(nombre);
                const std::lock_guard<std::mutex> cierre(entrega->cerrojo);
                if (!entrega->destino)
                    return;
                QMetaObject::invokeMethod(
                    entrega->destino,
                    [entrega, direcciones = std::move(direcciones), alTerminar] {
                        QObject::disconnect(entrega->alDestruir);
                        alTerminar(direcciones);
                    },
                    Qt::QueuedConnection);
            }).detach();
        } catch (const std::system_error&) {
            QObject::disconnect(entrega->alDestruir);
            return false;
        }
        return true;
    }
};

} // namespace

std::shared_ptr<Resolvedor> ResolvedorDelSistema() {
    static const std::shared_ptr<Resolvedor> resolvedor = std::make_shared<ResolvedorGetaddrinfo>();
    return resolvedor;
}
