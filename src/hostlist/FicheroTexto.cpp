#include "hostlist/FicheroTexto.h"

#include "hostlist/EInOutError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace {

constexpr char CtrlZ = 26;

// The text ends at the first Ctrl-Z, or at the end of the bytes.
qsizetype FinDeTexto(const QByteArray& datos) {
    const qsizetype z = datos.indexOf(CtrlZ);
    return z < 0 ? datos.size() : z;
}
constexpr qsizetype TamBuffer = qsizetype{64} * 1024;

// The system's error number of a failed call. errno is cleared before each call we test; where the
// file layer left none (another platform, or a refusal Qt made by itself) Qt's error class is used.
int CodigoDeFallo(const QFileDevice& f, int capturado) {
    if (capturado != 0)
        return capturado;
    switch (f.error()) {
    case QFileDevice::PermissionsError:
        return EACCES;
    case QFileDevice::ResourceError:
        return ENOSPC;
    default:
        return EIO;
    }
}

} // namespace

LectorTexto::LectorTexto(const QString& ruta) {
    QFile f(ruta);
    errno = 0;
    if (!f.open(QIODevice::ReadOnly)) {
        const int capturado = errno;
        // Qt refuses a directory after opening it, so errno says nothing then.
        if (QFileInfo(ruta).isDir())
            throw EInOutError(EISDIR, ruta);
        throw EInOutError(CodigoDeFallo(f, capturado), ruta);
    }
    errno = 0;
    datos_ = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EInOutError(CodigoDeFallo(f, errno), ruta);
    f.close();
    fin_ = FinDeTexto(datos_);
}

LectorTexto LectorTexto::DesdeBytes(QByteArray contenido) {
    LectorTexto l;
    l.datos_ = std::move(contenido);
    l.fin_ = FinDeTexto(l.datos_);
    return l;
}

bool LectorTexto::Eof() const {
    return pos_ >= fin_;
}

QByteArray LectorTexto::LeerLinea() {
    if (pos_ >= fin_)
        return {};
    const char* inicio = datos_.constData() + pos_;
    const auto* cr = static_cast<const char*>(std::memchr(inicio, '\r', static_cast<size_t>(fin_ - pos_)));
    if (!cr) {
        QByteArray linea(inicio, fin_ - pos_);
        pos_ = fin_;
        return linea;
    }
    const qsizetype largo = cr - inicio;
    QByteArray linea(inicio, largo);
    pos_ += largo + 1;
    if (pos_ < fin_ && datos_.at(pos_) == '\n')
        ++pos_;
    return linea;
}

QByteArrayView LectorTexto::TomarResto() {
    const QByteArrayView resto(datos_.constData() + pos_, fin_ - pos_);
    pos_ = fin_;
    return resto;
}

EscritorTexto::EscritorTexto(const QString& ruta) : fichero_(std::make_unique<QSaveFile>(ruta)), ruta_(ruta) {
    // Where no new file can be made beside it (a directory that may not be written) a writable file
    // is still saved, in place, as the program always could.
    fichero_->setDirectWriteFallback(true);
    const QFileInfo destino(ruta);
    if (destino.isDir())
        throw EInOutError(EISDIR, ruta);
    // Replacing by rename would get past a read-only file; refuse it as writing in place would.
    if (destino.exists() && !destino.isWritable())
        throw EInOutError(EACCES, ruta);
    // Unbuffered: our own buffer decides when bytes go out, so errno belongs to the failed write.
    errno = 0;
    if (!fichero_->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EInOutError(CodigoDeFallo(*fichero_, errno), ruta);
    buffer_.reserve(TamBuffer + 2);
}

EscritorTexto::~EscritorTexto() = default; // QSaveFile drops its new file unless committed

void EscritorTexto::EscribirLinea(const QByteArray& linea) {
    if (!fichero_)
        throw EInOutError(EBADF, ruta_);
    buffer_.append(linea);
    buffer_.append("\r\n", 2);
    if (buffer_.size() >= TamBuffer)
        Volcar();
}

void EscritorTexto::EscribirBytes(QByteArrayView bytes) {
    if (!fichero_)
        throw EInOutError(EBADF, ruta_);
    Volcar();
    errno = 0;
    if (fichero_->write(bytes.data(), bytes.size()) != bytes.size())
        throw EInOutError(CodigoDeFallo(*fichero_, errno), ruta_);
}

void EscritorTexto::Volcar() {
    if (buffer_.isEmpty())
        return;
    errno = 0;
    if (fichero_->write(buffer_) != buffer_.size())
        throw EInOutError(CodigoDeFallo(*fichero_, errno), ruta_);
    buffer_.resize(0);
}

void EscritorTexto::Cerrar() {
    if (!fichero_)
        throw EInOutError(EBADF, ruta_);
    Volcar();
    errno = 0;
    const bool hecho = fichero_->commit();
    const int capturado = errno;
    if (!hecho) {
        const int codigo = CodigoDeFallo(*fichero_, capturado);
        fichero_.reset();
        throw EInOutError(codigo, ruta_);
    }
    fichero_.reset();
}
