// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/FicheroTexto.h"

#include "hostlist/EInOutError.h"
#include "hostlist/Paralelo.h"
#include "hostlist/PermisosComoLista.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char CtrlZ = 26;

// The text ends at the first Ctrl-Z, or at the end of the bytes.
qsizetype FinDeTexto(const QByteArray& datos) {
    const qsizetype z = datos.indexOf(CtrlZ);
    return z < 0 ? datos.size() : z;
}
constexpr qsizetype TamBuffer = qsizetype{64} * 1024;
// A big file is read in pieces of at least this many bytes, on several threads at once.
constexpr qint64 BytesPorPieza = qint64{8} * 1024 * 1024;

// The `tamano` bytes the file held when it was last looked at, read on several threads, and the CRs
// of each stretch of LectorTexto::TramoCR bytes counted while it is fresh in the cache: the copy out
// of the system's cache, the first touch of each page of the new bytes and the count are shared out.
// Nothing when the file no longer ends there (it shrank or grew meanwhile): then one thread reads it
// to wherever it ends. Throws EInOutError.
std::optional<QByteArray> LeerEnPiezas(int descriptor, qint64 tamano, const QString& ruta, std::vector<quint32>& crs) {
    constexpr size_t Tramo = LectorTexto::TramoCR;
    // Read a few stretches at a time, and counted while they are still in the cache.
    constexpr size_t TramosPorLectura = 16;
    QByteArray r(static_cast<qsizetype>(tamano), Qt::Uninitialized);
    const auto total = static_cast<size_t>(tamano);
    crs.assign((total + Tramo - 1) / Tramo, 0);
    std::atomic<bool> corto{false};
    EnParalelo(crs.size(), static_cast<size_t>(BytesPorPieza) / Tramo, [&](size_t, size_t primero, size_t ultimo) {
        for (size_t t = primero; t < ultimo && !corto; t += TramosPorLectura) {
            const size_t hastaTramo = std::min(ultimo, t + TramosPorLectura);
            size_t desde = t * Tramo;
            const size_t hasta = std::min(total, hastaTramo * Tramo);
            while (desde < hasta && !corto) {
                const ssize_t n = ::pread(descriptor, r.data() + desde, hasta - desde, static_cast<off_t>(desde));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    throw EInOutError(errno, ruta);
                if (n == 0)
                    corto = true;
                desde += static_cast<size_t>(n);
            }
            for (size_t k = t; k < hastaTramo && !corto; ++k) {
                const char* const inicio = r.constData() + k * Tramo;
                crs[k] = static_cast<quint32>(std::count(inicio, inicio + std::min(Tramo, total - k * Tramo), '\r'));
            }
        }
    });
    char mas = 0;
    ssize_t n;
    while ((n = ::pread(descriptor, &mas, 1, static_cast<off_t>(tamano))) < 0 && errno == EINTR) {
    }
    if (n < 0)
        throw EInOutError(errno, ruta);
    if (corto || n > 0)
        return std::nullopt;
    return r;
}

// A new file's name beside the target: a dot, the target's name, a dot, and a random 32-bit number in
// base 36 (at most seven characters).
QString PrefijoTemporal(const QFileInfo& objetivo) {
    return objetivo.path() + QStringLiteral("/.") + objetivo.fileName() + QLatin1Char('.');
}
QString NombreTemporal(const QFileInfo& objetivo) {
    return PrefijoTemporal(objetivo) + QString::number(QRandomGenerator::global()->generate(), 36);
}
bool EsSufijoTemporal(const char* s) {
    const size_t largo = std::strlen(s);
    if (largo == 0 || largo > 7)
        return false;
    for (size_t i = 0; i < largo; ++i)
        if (!((s[i] >= '0' && s[i] <= '9') || (s[i] >= 'a' && s[i] <= 'z')))
            return false;
    // The folder's lock file has a name of that shape, and is no save's.
    bool ok = false;
    const quint64 valor = QByteArray(s).toULongLong(&ok, 36);
    return ok && valor <= 0xFFFFFFFFULL && std::strcmp(s, "lock") != 0;
}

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

// In a sticky folder (a team's, where nobody may remove another's files) only the file's owner, the
// folder's or root may replace the file by rename: anyone else writes it in place, as where the
// folder may not be written.
bool ReemplazoVedado(const QFileInfo& objetivo) {
    struct stat carpeta {};
    struct stat fichero {};
    const uid_t yo = ::geteuid();
    return yo != 0 && ::stat(QFile::encodeName(objetivo.path()).constData(), &carpeta) == 0 &&
           (carpeta.st_mode & S_ISVTX) != 0 && carpeta.st_uid != yo &&
           ::stat(QFile::encodeName(objetivo.filePath()).constData(), &fichero) == 0 && fichero.st_uid != yo;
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
    // A file rewritten in place while it is read could give a mix of two versions: read again
    // until the file held still from the first byte to the last.
    for (int intento = 0;; ++intento) {
        const FirmaFichero antes = FirmaFichero::DeDescriptor(f.handle());
        LeerHastaElFin(f.handle(), antes.tamano, ruta);
        firma_ = FirmaFichero::DeDescriptor(f.handle());
        if (firma_ == antes || intento == 3)
            break;
    }
    f.close();
    fin_ = FinDeTexto(datos_);
}

QByteArray LeerDescriptor(int descriptor, qint64 tamano, const QString& ruta, qsizetype maximo) {
    const qsizetype tope = maximo + 1;
    QByteArray r;
    r.resize(std::min<qint64>(std::max<qint64>(tamano, 0) + 1, tope));
    qsizetype leidos = 0;
    for (;;) {
        if (leidos == r.size()) {
            if (r.size() >= tope)
                break;
            r.resize(r.size() + std::min(r.size(), tope - r.size()));
        }
        const ssize_t n = ::read(descriptor, r.data() + leidos, static_cast<size_t>(r.size() - leidos));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EInOutError(errno, ruta);
        if (n == 0)
            break;
        leidos += n;
    }
    r.truncate(leidos);
    return r;
}

void LectorTexto::LeerHastaElFin(int descriptor, qint64 tamano, const QString& ruta) {
    if (tamano >= 2 * BytesPorPieza && static_cast<quint64>(tamano) < std::numeric_limits<size_t>::max() / 2)
        if (std::optional<QByteArray> piezas = LeerEnPiezas(descriptor, tamano, ruta, crs_)) {
            datos_ = std::move(*piezas);
            return;
        }
    crs_.clear();
    if (::lseek(descriptor, 0, SEEK_SET) != 0)
        throw EInOutError(errno, ruta);
    datos_ = LeerDescriptor(descriptor, tamano, ruta);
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

QByteArray LectorTexto::TomarBytes() {
    pos_ = fin_ = 0;
    crs_.clear();
    return std::move(datos_);
}

EscritorTexto::EscritorTexto(const QString& ruta) : destino_(ruta) {
    const QFileInfo info(ruta);
    if (info.isDir())
        throw EInOutError(EISDIR, destino_);
    // Through a symbolic link the file it names is replaced, and the link stays.
    if (info.isSymLink()) {
        const QString canonica = info.canonicalFilePath();
        destino_ = canonica.isEmpty() ? info.symLinkTarget() : canonica;
    }
    const QFileInfo objetivo(destino_);
    // Replacing by rename would get past a read-only file; refuse it as writing in place would.
    if (objetivo.exists() && !objetivo.isWritable())
        throw EInOutError(EACCES, destino_);

    // Hidden, so nobody takes a save in progress for a file of theirs.
    // Relative as given: a folder whose name is not UTF-8 has no absolute path Qt could spell.
    int codigo = EPERM;
    const bool vedado = ReemplazoVedado(objetivo);
    for (int intento = 0; intento < 100 && !vedado; ++intento) {
        temporal_ = NombreTemporal(objetivo);
        // 0666: the mode a new file gets, less the umask, as for any file the user makes.
        descriptor_ = ::open(QFile::encodeName(temporal_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        codigo = errno;
        if (descriptor_ >= 0 || codigo != EEXIST)
            break;
    }
    if (descriptor_ < 0) {
        temporal_.clear();
        if ((codigo != EACCES && codigo != EPERM) || !objetivo.exists())
            throw EInOutError(codigo, destino_);
        descriptor_ = ::open(QFile::encodeName(destino_).constData(), O_WRONLY | O_CLOEXEC);
        if (descriptor_ < 0)
            throw EInOutError(errno, destino_);
        enSuSitio_ = true;
        return;
    }
    // Whoever saves, the replacement is open to whom the file was.
    PermisosDelFichero(descriptor_, destino_);
    buffer_.reserve(TamBuffer + 2);
}

EscritorTexto::~EscritorTexto() {
    if (descriptor_ >= 0)
        ::close(descriptor_);
    if (!temporal_.isEmpty())
        ::unlink(QFile::encodeName(temporal_).constData());
}

void EscritorTexto::Fallar(int codigo) {
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
    if (!temporal_.isEmpty())
        ::unlink(QFile::encodeName(temporal_).constData());
    temporal_.clear();
    cerrado_ = true;
    throw EInOutError(codigo, destino_);
}

void EscritorTexto::EscribirLinea(const QByteArray& linea) {
    if (cerrado_)
        throw EInOutError(EBADF, destino_);
    buffer_.append(linea);
    buffer_.append("\r\n", 2);
    if (!enSuSitio_ && buffer_.size() >= TamBuffer)
        Volcar();
}

void EscritorTexto::EscribirBytes(QByteArrayView bytes) {
    if (cerrado_)
        throw EInOutError(EBADF, destino_);
    if (enSuSitio_) {
        buffer_.append(bytes.data(), bytes.size());
        return;
    }
    Volcar();
    EscribirTodo(bytes.data(), bytes.size());
}

void EscritorTexto::Volcar() {
    EscribirTodo(buffer_.constData(), buffer_.size());
    buffer_.resize(0);
}

void EscritorTexto::EscribirTodo(const char* datos, qsizetype largo) {
    while (largo > 0) {
        const ssize_t hecho = ::write(descriptor_, datos, static_cast<size_t>(largo));
        if (hecho < 0) {
            if (errno == EINTR)
                continue;
            Fallar(errno);
        }
        datos += hecho;
        largo -= hecho;
    }
}

void EscritorTexto::Cerrar() {
    if (cerrado_)
        throw EInOutError(EBADF, destino_);
    if (enSuSitio_) {
        CerrarEnSuSitio();
        return;
    }
    Volcar();
    if (::fdatasync(descriptor_) != 0)
        Fallar(errno);
    if (::rename(QFile::encodeName(temporal_).constData(), QFile::encodeName(destino_).constData()) != 0)
        Fallar(errno);
    temporal_.clear();
    // After the rename, which changes the file's times too.
    firma_ = FirmaFichero::DeDescriptor(descriptor_);
    ::close(descriptor_);
    descriptor_ = -1;
    cerrado_ = true;
}

// Writing over the old bytes destroys them: a full disk must fail before the first one goes.
void EscritorTexto::CerrarEnSuSitio() {
    const auto largo = static_cast<off_t>(buffer_.size());
    if (largo > 0) {
        const off_t antes = FirmaFichero::DeDescriptor(descriptor_).tamano;
        // fallocate where the filesystem has it, else blocks written (never over a byte already there).
        const int r = ::posix_fallocate(descriptor_, 0, largo);
        if (r != 0) {
            // Back to its old size, at best: the reservation's own failure is the one reported.
            if (FirmaFichero::DeDescriptor(descriptor_).tamano != antes && ::ftruncate(descriptor_, antes) != 0) {
            }
            Fallar(r);
        }
    }
    // From the first byte: nothing was written to the descriptor before.
    EscribirTodo(buffer_.constData(), buffer_.size());
    if (::ftruncate(descriptor_, largo) != 0 || ::fdatasync(descriptor_) != 0)
        Fallar(errno);
    firma_ = FirmaFichero::DeDescriptor(descriptor_);
    ::close(descriptor_);
    descriptor_ = -1;
    cerrado_ = true;
    buffer_ = QByteArray();
}

void QuitarRestosDeGuardado(const QString& ruta, qint64 edadMinimaMs) {
    const QFileInfo objetivo(ruta);
    const QByteArray carpeta = QFile::encodeName(objetivo.path());
    const QByteArray inicio = "." + QFile::encodeName(objetivo.fileName()) + ".";
    DIR* dir = ::opendir(carpeta.constData());
    if (!dir)
        return;
    const qint64 ahoraNs = QDateTime::currentMSecsSinceEpoch() * 1000000;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strncmp(e->d_name, inicio.constData(), static_cast<size_t>(inicio.size())) != 0 ||
            !EsSufijoTemporal(e->d_name + inicio.size()))
            continue;
        const QByteArray camino = carpeta + '/' + e->d_name;
        struct stat s {};
        if (::lstat(camino.constData(), &s) != 0 || !S_ISREG(s.st_mode))
            continue;
        const qint64 escritoNs = qint64{s.st_mtim.tv_sec} * 1000000000 + s.st_mtim.tv_nsec;
        if (ahoraNs - escritoNs >= edadMinimaMs * 1000000)
            (void)::unlink(camino.constData());
    }
    ::closedir(dir);
}

quint64 InodoListado(const QString& ruta) {
    const QFileInfo info(ruta);
    DIR* dir = ::opendir(QFile::encodeName(info.path()).constData());
    if (!dir)
        return 0;
    const QByteArray nombre = QFile::encodeName(info.fileName());
    quint64 inodo = 0;
    while (const dirent* e = ::readdir(dir))
        if (nombre == e->d_name)
            inodo = e->d_ino;
    ::closedir(dir);
    // FUSE's word for an inode number its filesystem does not give.
    return inodo == 0xFFFFFFFFULL ? 0 : inodo;
}
