// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/BloqueoCarpeta.h"

#include "hostlist/ClaseCarpeta.h"
#include "hostlist/PermisosComoLista.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Offsets of two separate one-byte locks, so changes can go on while a sweep holds its own byte. A
// lock may lie past the end of the file, so the file needs no content.
enum Byte : off_t { ByteCambio = 0, ByteBarrido = 1 };

flock Rango(short clase, off_t byte) {
    flock l{};
    l.l_type = clase;
    l.l_whence = SEEK_SET;
    l.l_start = byte;
    l.l_len = 1;
    return l;
}

#ifdef F_OFD_SETLK
constexpr int SinEsperar = F_OFD_SETLK;
#else
constexpr int SinEsperar = F_SETLK;
#endif

// Another holds the byte; any other failure (no locks on this filesystem) leaves it unlocked.
bool Ocupado(int codigo) {
    return codigo == EAGAIN || codigo == EACCES;
}

} // namespace

BloqueoCarpeta::BloqueoCarpeta(const QString& rutaDatos)
    : rutaBloqueo_(QFileInfo(rutaDatos).path() + QLatin1Char('/') + NombreFichero), rutaDatos_(rutaDatos) {
    const QString carpeta = QFileInfo(rutaDatos).path();
    if (!ClaseCarpeta::De(carpeta).cerrojosCruzan) {
        cambioRed_ = std::make_unique<CerrojoFichero>(carpeta + QLatin1Char('/') + NombreCambioRed, rutaDatos);
        barridoRed_ = std::make_unique<CerrojoFichero>(carpeta + QLatin1Char('/') + NombreBarridoRed, rutaDatos);
    }
}

BloqueoCarpeta::~BloqueoCarpeta() {
    SoltarBarrido();
}

int BloqueoCarpeta::Abrir() const {
    const QByteArray bloqueo = QFile::encodeName(rutaBloqueo_);
    int d = ::open(bloqueo.constData(), O_RDWR | O_CLOEXEC);
    if (d < 0 && errno == ENOENT)
        d = Crear();
    if (d < 0 && errno == EACCES) {
        // Closed to its owner too, maybe: this program's own is mended through a read-only descriptor.
        const int lectura = ::open(bloqueo.constData(), O_RDONLY | O_CLOEXEC);
        if (lectura >= 0) {
            PermisosComoLista(lectura, rutaDatos_);
            ::close(lectura);
            d = ::open(bloqueo.constData(), O_RDWR | O_CLOEXEC);
        }
        errno = EACCES;
    }
    if (d >= 0) {
        // Made before the list was, or before the list was opened to others: widened now.
        PermisosComoLista(d, rutaDatos_);
        return d;
    }
    const QByteArray datos = QFile::encodeName(rutaDatos_);
    // Another's lock file, narrower than the list: the data file locked instead would be a lock
    // the lock file's users never meet.
    if (errno == EACCES && ::access(bloqueo.constData(), F_OK) == 0) {
        if (::access(datos.constData(), W_OK) == 0 && sinPermiso_ == Aviso::Ninguno)
            sinPermiso_ = Aviso::PorDar;
        return -1;
    }
    return ::open(datos.constData(), O_RDWR | O_CLOEXEC);
}

// Under a name of its own first, given its permissions, then linked into place: no other program
// ever finds the lock file with the umask's narrower mode. Where the filesystem has no hard links
// it is made in place and widened at once.
int BloqueoCarpeta::Crear() const {
    const QByteArray bloqueo = QFile::encodeName(rutaBloqueo_);
    const QByteArray nuevo = bloqueo + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
    const int d = ::open(nuevo.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (d < 0) {
        if (errno != EEXIST)
            return -1;
        errno = ENOENT; // a leftover of that name: made in place below
    } else {
        PermisosComoLista(d, rutaDatos_);
        const int enlazado = ::link(nuevo.constData(), bloqueo.constData());
        const int codigo = errno;
        ::unlink(nuevo.constData());
        if (enlazado == 0)
            return d;
        ::close(d);
        // Made by another program meanwhile: that one is everybody's.
        if (codigo == EEXIST)
            return ::open(bloqueo.constData(), O_RDWR | O_CLOEXEC);
    }
    const int e = ::open(bloqueo.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (e >= 0)
        PermisosComoLista(e, rutaDatos_);
    return e;
}

bool BloqueoCarpeta::AvisarSinPermiso() {
    if (sinPermiso_ != Aviso::PorDar)
        return false;
    sinPermiso_ = Aviso::Dado;
    return true;
}

BloqueoCarpeta::Cambio::Cambio(BloqueoCarpeta& bloqueo) : bloqueo_(bloqueo), descriptor_(bloqueo.Abrir()) {}

bool BloqueoCarpeta::Cambio::Intentar() {
    if (!byteTomado_) {
        if (descriptor_ >= 0) {
            flock l = Rango(F_WRLCK, ByteCambio);
            int r = 0;
            while ((r = ::fcntl(descriptor_, SinEsperar, &l)) != 0 && errno == EINTR) {
            }
            if (r != 0 && Ocupado(errno))
                return false;
        }
        byteTomado_ = true;
    }
    // The byte first, always: programs on this machine then wait on it, not on the file.
    return !bloqueo_.cambioRed_ || bloqueo_.cambioRed_->Intentar() != CerrojoFichero::Resultado::Ocupado;
}

BloqueoCarpeta::Cambio::~Cambio() {
    if (bloqueo_.cambioRed_)
        bloqueo_.cambioRed_->Soltar();
    if (descriptor_ >= 0)
        ::close(descriptor_); // releases the lock
}

bool BloqueoCarpeta::TomarBarrido() {
    if (barrido_ >= 0)
        return true;
    const int d = Abrir();
    if (d >= 0) {
        flock l = Rango(F_WRLCK, ByteBarrido);
        if (::fcntl(d, SinEsperar, &l) != 0) {
            const int codigo = errno;
            ::close(d);
            if (Ocupado(codigo))
                return false;
        } else {
            barrido_ = d;
        }
    }
    if (barridoRed_ && barridoRed_->Intentar() == CerrojoFichero::Resultado::Ocupado) {
        if (barrido_ >= 0)
            ::close(barrido_);
        barrido_ = -1;
        return false;
    }
    return true;
}

void BloqueoCarpeta::SoltarBarrido() {
    if (barridoRed_)
        barridoRed_->Soltar();
    if (barrido_ >= 0)
        ::close(barrido_);
    barrido_ = -1;
}
