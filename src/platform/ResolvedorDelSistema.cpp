#include "platform/Resolvedor.h"

#include "hostlist/Ansi.h"

#include <QUrl>

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>

#include <arpa/inet.h>
#include <netdb.h>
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
    if (std::all_of(nombre.begin(), nombre.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return nombre;
    QByteArray ace = QUrl::toAce(AnsiAUnicode(nombre));
    if (ace.isEmpty())
        return std::nullopt;
    return ace;
}

std::optional<quint32> PrimeraDireccion(const QByteArray& nombre) {
    addrinfo pistas{};
    pistas.ai_family = AF_INET;
    pistas.ai_socktype = SOCK_STREAM; // one answer per address, not one per socket type
    addrinfo* respuesta = nullptr;
    if (getaddrinfo(nombre.constData(), nullptr, &pistas, &respuesta) != 0)
        return std::nullopt;
    std::optional<quint32> direccion;
    for (const addrinfo* a = respuesta; a && !direccion; a = a->ai_next)
        if (a->ai_family == AF_INET)
            direccion = ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(respuesta);
    return direccion;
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
                const std::optional<quint32> direccion = PrimeraDireccion(nombre);
                const std::lock_guard<std::mutex> cierre(entrega->cerrojo);
                if (!entrega->destino)
                    return;
                QMetaObject::invokeMethod(
                    entrega->destino,
                    [entrega, direccion, alTerminar] {
                        QObject::disconnect(entrega->alDestruir);
                        alTerminar(direccion);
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
