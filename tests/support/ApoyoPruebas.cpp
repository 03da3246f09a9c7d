#include "ApoyoPruebas.h"

#include <QDir>
#include <QFile>

DirectorioTemporal::DirectorioTemporal() : anterior_(QDir::currentPath()) {
    QDir::setCurrent(dir_.path());
}

DirectorioTemporal::~DirectorioTemporal() {
    QDir::setCurrent(anterior_);
}

QByteArray LeerBytes(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void EscribirBytes(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QByteArray LineasCRLF(const std::vector<QByteArray>& lineas) {
    QByteArray r;
    for (const QByteArray& l : lineas)
        r += l + "\r\n";
    return r;
}

RegistroMensajes::RegistroMensajes() {
    Dialogos::SetObservador([this](const Dialogos::Mensaje& m) { mensajes.push_back(m); });
}

RegistroMensajes::~RegistroMensajes() {
    Dialogos::SetObservador(nullptr);
}
