// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/VigilanciaDatos.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

#include <utility>

VigilanciaDatos::VigilanciaDatos(QString ruta, QObject* parent)
    : QObject(parent), ruta_(std::move(ruta)), avisos_(new QFileSystemWatcher(this)) {
    connect(&temporizador_, &QTimer::timeout, this, &VigilanciaDatos::Mirar);
    // The folder tells of a file renamed into place or made anew; the file of a rewrite in place.
    connect(avisos_, &QFileSystemWatcher::fileChanged, this, [this] {
        Vigilar();
        Mirar();
    });
    connect(avisos_, &QFileSystemWatcher::directoryChanged, this, [this] {
        Vigilar();
        Mirar();
    });
    // A folder that may not be read sends no notices.
    if (const QFileInfo carpeta(QFileInfo(ruta_).absolutePath()); carpeta.isReadable())
        avisos_->addPath(carpeta.filePath());
    Vigilar();
    temporizador_.start(ConAvisos() ? IntervaloConAvisosMs : IntervaloMs);
}

bool VigilanciaDatos::ConAvisos() const {
    return !avisos_->directories().isEmpty();
}

void VigilanciaDatos::Vigilar() {
    if (avisos_->files().isEmpty() && QFileInfo(ruta_).isReadable())
        avisos_->addPath(ruta_);
}

void VigilanciaDatos::Anotar(const FirmaFichero& firma) {
    anotada_ = firma;
}

bool VigilanciaDatos::CambiadoFuera() const {
    const FirmaFichero ahora = FirmaFichero::DeRuta(ruta_);
    return ahora.existe && ahora != anotada_;
}

void VigilanciaDatos::Mirar() {
    // A file gone (mid-replace, or deleted) or something else in its place leaves the list as it is:
    // the next save writes it again, or reports why it cannot.
    if (pausas_ == 0 && CambiadoFuera())
        emit Cambiado();
}
