#include "app/InstanciaUnica.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>

namespace {

const QByteArray Peticion = QByteArrayLiteral("al-frente\n");
const QByteArray Hecho = QByteArrayLiteral("hecho\n");

// Short enough for a socket's path, one per folder.
QString Base(const QString& carpetaCanonica) {
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    const QByteArray clave =
        QCryptographicHash::hash(QFile::encodeName(carpetaCanonica), QCryptographicHash::Sha256).toHex().left(20);
    return runtime + QStringLiteral("/tolvena-") + QString::fromLatin1(clave);
}

} // namespace

InstanciaUnica::InstanciaUnica(const QString& carpetaCanonica, QObject* parent)
    : QObject(parent), cerrojo_(Base(carpetaCanonica) + QStringLiteral(".lock")),
      nombreServidor_(Base(carpetaCanonica) + QStringLiteral(".socket")) {
    // Only a dead owner makes the lock stale, however long the owner has been running.
    cerrojo_.setStaleLockTime(0);
    servidor_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&servidor_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = servidor_.nextPendingConnection()) {
            s->setParent(this);
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                if (!s->canReadLine())
                    return;
                if (s->readLine() == Peticion) {
                    emit Llamada();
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

InstanciaUnica::Resultado InstanciaUnica::Adquirir() {
    // The running one may be starting still, between taking the lock and listening; or it may end
    // meanwhile, and then the lock is ours.
    const QDeadlineTimer plazo(5000);
    do {
        if (cerrojo_.tryLock(0)) {
            Escuchar();
            return Resultado::Primera;
        }
        if (cerrojo_.error() != QLockFile::LockFailedError) {
            std::fprintf(stderr, "tolvena: no se puede crear el cerrojo %s; sigue sin él.\n",
                         qPrintable(QDir::toNativeSeparators(cerrojo_.fileName())));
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
    s.write(Peticion);
    if (!s.waitForBytesWritten(1000))
        return false;
    while (!s.canReadLine())
        if (!s.waitForReadyRead(2000))
            return false;
    return s.readLine() == Hecho;
}
