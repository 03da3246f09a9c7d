// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/CerrojoFichero.h"

#include "hostlist/PermisosComoLista.h"

#include <QDateTime>
#include <QFile>
#include <QList>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray Anfitrion() {
    char nombre[256] = {};
    if (::gethostname(nombre, sizeof nombre - 1) != 0)
        return "?";
    return QByteArray(nombre);
}

QByteArray Arranque() {
    QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray("?");
}

// The whole file as it is now, read until the filesystem says it ends; nullopt-like `existe` false
// when there is none.
QByteArray Leer(const QByteArray& ruta, bool& existe) {
    existe = false;
    const int d = ::open(ruta.constData(), O_RDONLY | O_CLOEXEC);
    if (d < 0)
        return {};
    existe = true;
    QByteArray r;
    char buf[1024];
    for (;;) {
        const ssize_t n = ::read(d, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || r.size() > 65536)
            break;
        r.append(buf, n);
    }
    ::close(d);
    return r;
}

QByteArray Campo(const QByteArray& contenido, const char* nombre) {
    const QByteArray prefijo = QByteArray(nombre) + '=';
    for (const QByteArray& linea : contenido.split('\n'))
        if (linea.startsWith(prefijo))
            return linea.mid(prefijo.size());
    return {};
}

// Its owner on this host is known to be gone: another boot, or no such process.
bool DuenoIdo(const QByteArray& contenido) {
    if (Campo(contenido, "host") != Anfitrion())
        return false;
    const QByteArray arranque = Campo(contenido, "boot");
    if (!arranque.isEmpty() && arranque != Arranque())
        return true;
    bool ok = false;
    const int pid = Campo(contenido, "pid").toInt(&ok);
    return ok && pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

bool EscribirTodo(int d, const QByteArray& bytes) {
    qsizetype hecho = 0;
    while (hecho < bytes.size()) {
        const ssize_t n = ::pwrite(d, bytes.constData() + hecho, static_cast<size_t>(bytes.size() - hecho), hecho);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        hecho += n;
    }
    return ::ftruncate(d, hecho) == 0;
}

} // namespace

bool CerrojoFichero::Visto::Caducado(const QByteArray& ahora) {
    if (!desde.isValid() || ahora != contenido) {
        contenido = ahora;
        desde.start();
        return false;
    }
    return desde.elapsed() >= CaducidadMs;
}

CerrojoFichero::CerrojoFichero(QString ruta, QString rutaDatos)
    : ruta_(QFile::encodeName(ruta)), rutaToma_(QFile::encodeName(ruta + QStringLiteral(".toma"))),
      rutaDatos_(std::move(rutaDatos)) {}

CerrojoFichero::~CerrojoFichero() {
    Soltar();
}

int CerrojoFichero::Crear(const QByteArray& ruta) const {
    // Only its holder writes it, but it is as open as the list, like the folder's other lock file.
    const int d = ::open(ruta.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (d >= 0 && !rutaDatos_.isEmpty())
        PermisosComoLista(d, rutaDatos_);
    return d;
}

QByteArray CerrojoFichero::Contenido() const {
    return "Tolvena\nhost=" + Anfitrion() + "\npid=" + QByteArray::number(::getpid()) + "\nboot=" + Arranque() +
           "\ntime=" + QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toLatin1() +
           "\nlatido=" + QByteArray::number(latidos_) + '\n';
}

CerrojoFichero::Resultado CerrojoFichero::Intentar() {
    if (descriptor_ >= 0)
        return Resultado::Tomado;
    // A few times at most: again when the file went away or was taken over meanwhile. sshfs says
    // EPERM, not EEXIST, for a file that is there (SFTP has no code for it), so any refusal is
    // looked at; only a file that is not there and still cannot be made means no lock here.
    bool visto = false;
    for (int vuelta = 0; vuelta < 3; ++vuelta) {
        const int d = Crear(ruta_);
        if (d >= 0) {
            descriptor_ = d;
            latidos_ = 0;
            escrito_ = Contenido();
            (void)EscribirTodo(d, escrito_);
            cerrojo_ = {};
            parar_ = false;
            latido_ = std::thread([this] { Latir(); });
            return Resultado::Tomado;
        }
        const int codigo = errno;
        bool existe = false;
        const QByteArray hallado = Leer(ruta_, existe);
        if (!existe) {
            if (codigo == EEXIST)
                visto = true;
            continue;
        }
        visto = true;
        if (!DuenoIdo(hallado) && !cerrojo_.Caducado(hallado))
            return Resultado::Ocupado;

        // Stale: only the holder of the takeover file may remove it.
        const int toma = Crear(rutaToma_);
        if (toma < 0) {
            // A taker that died half-way is waited out as a holder is; removed only as it was found.
            bool hay = false;
            const QByteArray otra = Leer(rutaToma_, hay);
            if (hay && (DuenoIdo(otra) || toma_.Caducado(otra)) && Leer(rutaToma_, hay) == otra && hay)
                ::unlink(rutaToma_.constData());
            return Resultado::Ocupado;
        }
        (void)EscribirTodo(toma, Contenido());
        bool sigue = false;
        const bool quitado = Leer(ruta_, sigue) == hallado && sigue && ::unlink(ruta_.constData()) == 0;
        ::close(toma);
        ::unlink(rutaToma_.constData());
        cerrojo_ = {};
        if (!quitado && sigue)
            return Resultado::Ocupado;
    }
    return visto ? Resultado::Ocupado : Resultado::SinCerrojo;
}

void CerrojoFichero::Latir() {
    std::unique_lock<std::mutex> l(mutex_);
    while (!despertar_.wait_for(l, std::chrono::milliseconds(RefrescoMs), [this] { return parar_; })) {
        ++latidos_;
        escrito_ = Contenido();
        (void)EscribirTodo(descriptor_, escrito_);
    }
}

void CerrojoFichero::Soltar() {
    if (descriptor_ < 0)
        return;
    {
        const std::lock_guard<std::mutex> l(mutex_);
        parar_ = true;
    }
    despertar_.notify_all();
    latido_.join();
    // Only our own: one taken over from us (we stood still too long) belongs to its taker now.
    bool existe = false;
    if (Leer(ruta_, existe) == escrito_ && existe)
        ::unlink(ruta_.constData());
    ::close(descriptor_);
    descriptor_ = -1;
}
