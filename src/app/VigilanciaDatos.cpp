#include "app/VigilanciaDatos.h"

#include <QFileInfo>

#include <utility>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

VigilanciaDatos::VigilanciaDatos(QString ruta, QObject* parent) : QObject(parent), ruta_(std::move(ruta)) {
    connect(&temporizador_, &QTimer::timeout, this, &VigilanciaDatos::Mirar);
    temporizador_.start(IntervaloMs);
}

bool VigilanciaDatos::Firma::operator==(const Firma& o) const {
    return existe == o.existe && dispositivo == o.dispositivo && nodo == o.nodo && tamano == o.tamano &&
           modificadoNs == o.modificadoNs && cambiadoNs == o.cambiadoNs;
}

VigilanciaDatos::Firma VigilanciaDatos::Leer() const {
    Firma f;
#ifdef Q_OS_UNIX
    // To the nanosecond, and the inode tells a file put in place by a rename.
    struct stat s {};
    if (stat(QFile::encodeName(ruta_).constData(), &s) != 0 || !S_ISREG(s.st_mode))
        return f;
    f.existe = true;
    f.dispositivo = static_cast<qint64>(s.st_dev);
    f.nodo = static_cast<qint64>(s.st_ino);
    f.tamano = static_cast<qint64>(s.st_size);
    f.modificadoNs = static_cast<qint64>(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec;
    f.cambiadoNs = static_cast<qint64>(s.st_ctim.tv_sec) * 1000000000 + s.st_ctim.tv_nsec;
#else
    QFileInfo info(ruta_);
    info.setCaching(false);
    if (!info.isFile())
        return f;
    f.existe = true;
    f.tamano = info.size();
    f.modificadoNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    f.cambiadoNs = info.metadataChangeTime().toMSecsSinceEpoch() * 1000000;
#endif
    return f;
}

void VigilanciaDatos::Anotar() {
    anotada_ = Leer();
    vista_ = anotada_;
}

bool VigilanciaDatos::CambiadoFuera() const {
    const Firma ahora = Leer();
    return ahora.existe && ahora != anotada_;
}

void VigilanciaDatos::Mirar() {
    const Firma ahora = Leer();
    const bool quieto = ahora == vista_;
    vista_ = ahora;
    // A file gone (mid-replace, or deleted) or something else in its place leaves the list as it is:
    // the next save writes it again, or reports why it cannot.
    if (!ahora.existe || ahora == anotada_ || !quieto)
        return;
    if ((Ocupado && Ocupado()) || !Recargar)
        return;
    Recargar();
}
