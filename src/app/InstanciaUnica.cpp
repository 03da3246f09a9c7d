// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/InstanciaUnica.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray Peticion = QByteArrayLiteral("al-frente");
const QByteArray Hecho = QByteArrayLiteral("hecho\n");

// Short enough for a socket's path, one per folder: its device and inode, which no rename or bind
// mount changes. A folder that cannot be examined falls back on its path.
QByteArray Clave(const QString& carpeta) {
    struct stat st {};
    const QByteArray ruta = QFile::encodeName(carpeta);
    const QByteArray identidad = ::stat(ruta.constData(), &st) == 0 ? QByteArray::number(quint64(st.st_dev)) + ':' +
                                                                          QByteArray::number(quint64(st.st_ino))
                                                                    : QFile::encodeName(QDir(carpeta).absolutePath());
    return QCryptographicHash::hash(identidad, QCryptographicHash::Sha256).toHex().left(20);
}

QString RuntimeDelUsuario() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? InstanciaUnica::RuntimeDeReserva() : runtime;
}

// Tokens are opaque text; the request is one line of words.
QByteArray Token(const char* variable) {
    return qgetenv(variable).toPercentEncoding();
}

} // namespace

InstanciaUnica::InstanciaUnica(const QString& carpeta, QObject* parent) : QObject(parent), clave_(Clave(carpeta)) {
    Ubicar(RuntimeDelUsuario());
    servidor_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&servidor_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = servidor_.nextPendingConnection()) {
            s->setParent(this);
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                if (!s->canReadLine())
                    return;
                const QList<QByteArray> palabras = s->readLine().trimmed().split(' ');
                if (palabras.value(0) == Peticion) {
                    emit Llamada(QByteArray::fromPercentEncoding(palabras.value(1)),
                                 QByteArray::fromPercentEncoding(palabras.value(2)));
                    s->write(Hecho);
                }
                s->disconnectFromServer();
            });
        }
    });
}

InstanciaUnica::~InstanciaUnica() {
    servidor_.close();
}

QString InstanciaUnica::RuntimeDeReserva() {
    // Where Qt itself goes without XDG_RUNTIME_DIR, so every Tolvena of this user meets there.
    const passwd* usuario = ::getpwuid(::getuid());
    if (!usuario)
        return {};
    QString ruta = QDir::tempPath() + QStringLiteral("/runtime-") + QFile::decodeName(usuario->pw_name);
    const QByteArray bytes = QFile::encodeName(ruta);
    ::mkdir(bytes.constData(), 0700);
    struct stat st {};
    if (::lstat(bytes.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return {};
    if ((st.st_mode & 077) != 0 && ::chmod(bytes.constData(), 0700) != 0)
        return {};
    return ruta;
}

void InstanciaUnica::Ubicar(const QString& runtime) {
    const QString base = runtime + QStringLiteral("/tolvena-") + QString::fromLatin1(clave_);
    cerrojo_ = std::make_unique<QLockFile>(base + QStringLiteral(".lock"));
    // Only a dead owner makes the lock stale, however long the owner has been running.
    cerrojo_->setStaleLockTime(0);
    nombreServidor_ = base + QStringLiteral(".socket");
}

InstanciaUnica::Resultado InstanciaUnica::Adquirir() {
    // The running one may be starting still, between taking the lock and listening; or it may end
    // meanwhile, and then the lock is ours.
    const QDeadlineTimer plazo(5000);
    bool enReserva = false;
    do {
        if (cerrojo_->tryLock(0)) {
            Escuchar();
            return Resultado::Primera;
        }
        if (cerrojo_->error() != QLockFile::LockFailedError) {
            // A runtime folder that may not be written (read-only, full): Qt's fallback one.
            const QString reserva = RuntimeDeReserva();
            const QString usada = QFileInfo(cerrojo_->fileName()).absolutePath();
            if (!enReserva && !reserva.isEmpty() && QDir(reserva) != QDir(usada)) {
                std::fprintf(stderr, "tolvena: no se puede crear el cerrojo en %s; se usa %s.\n",
                             qPrintable(QDir::toNativeSeparators(usada)),
                             qPrintable(QDir::toNativeSeparators(reserva)));
                enReserva = true;
                Ubicar(reserva);
                continue;
            }
            std::fprintf(stderr, "tolvena: no se puede crear el cerrojo %s; sigue sin él.\n",
                         qPrintable(QDir::toNativeSeparators(cerrojo_->fileName())));
            return Resultado::Primera;
        }
        if (LlamarALaPrimera())
            return Resultado::Segunda;
        QThread::msleep(50);
    } while (!plazo.hasExpired());
    std::fprintf(stderr, "tolvena: la lista de esta carpeta ya está abierta en otra ventana de Tolvena.\n");
    return Resultado::Segunda;
}

void InstanciaUnica::Escuchar() {
    // A socket file left by a program that was killed; the lock says none listens on it.
    QLocalServer::removeServer(nombreServidor_);
    if (!servidor_.listen(nombreServidor_))
        std::fprintf(stderr, "tolvena: no se puede escuchar en %s: %s\n", qPrintable(nombreServidor_),
                     qPrintable(servidor_.errorString()));
}

bool InstanciaUnica::LlamarALaPrimera() {
    QLocalSocket s;
    s.connectToServer(nombreServidor_);
    if (!s.waitForConnected(1000))
        return false;
    s.write(Peticion + ' ' + Token("XDG_ACTIVATION_TOKEN") + ' ' + Token("DESKTOP_STARTUP_ID") + '\n');
    if (!s.waitForBytesWritten(1000))
        return false;
    while (!s.canReadLine())
        if (!s.waitForReadyRead(2000))
            return false;
    return s.readLine() == Hecho;
}
