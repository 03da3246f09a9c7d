// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/BloqueoCarpeta.h"

#include "hostlist/ClaseCarpeta.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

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
        cambioRed_ = std::make_unique<CerrojoFichero>(carpeta + QLatin1Char('/') + NombreCambioRed);
        barridoRed_ = std::make_unique<CerrojoFichero>(carpeta + QLatin1Char('/') + NombreBarridoRed);
    }
}

BloqueoCarpeta::~BloqueoCarpeta() {
    SoltarBarrido();
}

int BloqueoCarpeta::Abrir() const {
    // 0666 less the umask: whoever else may write the list must be able to lock it too.
    int d = ::open(QFile::encodeName(rutaBloqueo_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (d < 0)
        d = ::open(QFile::encodeName(rutaDatos_).constData(), O_RDWR | O_CLOEXEC);
    return d;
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
