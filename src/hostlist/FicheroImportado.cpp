// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/FicheroImportado.h"

#include "hostlist/EInOutError.h"
#include "hostlist/FicheroTexto.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FicheroImportado::Clase ClaseDe(mode_t modo) {
    using C = FicheroImportado::Clase;
    if (S_ISREG(modo))
        return C::Fichero;
    if (S_ISFIFO(modo))
        return C::Tuberia;
    if (S_ISCHR(modo) || S_ISBLK(modo))
        return C::Dispositivo;
    if (S_ISSOCK(modo))
        return C::Socket;
    if (S_ISDIR(modo))
        return C::Carpeta;
    return C::Otra;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Numero() const { return fd_; }

private:
    int fd_;
};

} // namespace

FicheroImportado FicheroImportado::Leer(const QString& ruta) {
    const QByteArray nombre = QFile::encodeName(ruta);
    FicheroImportado r;
    // Looked at before opening: opening a device or a FIFO may itself wait or act.
    struct stat st {};
    if (::stat(nombre.constData(), &st) != 0)
        throw EInOutError(errno, ruta);
    r.clase = ClaseDe(st.st_mode);
    r.tamano = st.st_size;
    if (!r.Legible())
        return r;
    // Without blocking, in case it was replaced by a FIFO meanwhile; what was opened is looked at again.
    const Descriptor d(::open(nombre.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (d.Numero() < 0)
        throw EInOutError(errno, ruta);
    if (::fstat(d.Numero(), &st) != 0)
        throw EInOutError(errno, ruta);
    r.clase = ClaseDe(st.st_mode);
    r.tamano = st.st_size;
    if (!r.Legible())
        return r;
    ::fcntl(d.Numero(), F_SETFL, ::fcntl(d.Numero(), F_GETFL) & ~O_NONBLOCK);
    // Never more than the limit and one byte: a file that grew past it is refused as too large.
    r.bytes = LeerDescriptor(d.Numero(), r.tamano, ruta, Maximo);
    if (r.bytes.size() > Maximo) {
        r.tamano = r.bytes.size();
        r.bytes.clear();
        r.bytes.squeeze();
    }
    return r;
}
