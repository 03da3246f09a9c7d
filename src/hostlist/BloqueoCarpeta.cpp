// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/BloqueoCarpeta.h"

#include <QFile>
#include <QFileInfo>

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

#ifdef F_OFD_SETLKW
constexpr int Esperar = F_OFD_SETLKW;
constexpr int SinEsperar = F_OFD_SETLK;
#else
constexpr int Esperar = F_SETLKW;
constexpr int SinEsperar = F_SETLK;
#endif

} // namespace

// A bare file name has the path ".", so the lock file is still found beside it.
BloqueoCarpeta::BloqueoCarpeta(const QString& rutaDatos)
    : rutaBloqueo_(QFileInfo(rutaDatos).path() + QLatin1Char('/') + NombreFichero), rutaDatos_(rutaDatos) {}

BloqueoCarpeta::~BloqueoCarpeta() {
    SoltarBarrido();
}

// Each call opens a new descriptor that the caller must close. O_CLOEXEC keeps started programs
// from inheriting it and holding the lock on.
int BloqueoCarpeta::Abrir() const {
    // 0666 less the umask: whoever else may write the list must be able to lock it too.
    int d = ::open(QFile::encodeName(rutaBloqueo_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // No O_CREAT here: a missing data file gives -1 and is not created empty.
    if (d < 0)
        d = ::open(QFile::encodeName(rutaDatos_).constData(), O_RDWR | O_CLOEXEC);
    return d;
}

BloqueoCarpeta::Cambio::Cambio(const BloqueoCarpeta& bloqueo) : descriptor_(bloqueo.Abrir()) {
    if (descriptor_ < 0)
        return;
    flock l = Rango(F_WRLCK, ByteCambio);
    // Anything but an interruption (no locks on this filesystem) leaves the change unlocked.
    while (::fcntl(descriptor_, Esperar, &l) != 0 && errno == EINTR) {
    }
}

BloqueoCarpeta::Cambio::~Cambio() {
    if (descriptor_ >= 0)
        ::close(descriptor_); // releases the lock
}

bool BloqueoCarpeta::TomarBarrido() {
    // Already held by this object; a second descriptor would compete with the first.
    if (barrido_ >= 0)
        return true;
    const int d = Abrir();
    if (d < 0)
        return true;
    flock l = Rango(F_WRLCK, ByteBarrido);
    if (::fcntl(d, SinEsperar, &l) == 0) {
        barrido_ = d;
        return true;
    }
    // Saved first, because close may overwrite errno.
    const int codigo = errno;
    ::close(d);
    // These two codes mean another holder has the byte; any other failure means no lock can be
    // had, and the sweep may run.
    return codigo != EAGAIN && codigo != EACCES;
}

void BloqueoCarpeta::SoltarBarrido() {
    if (barrido_ >= 0)
        ::close(barrido_);
    barrido_ = -1;
}
