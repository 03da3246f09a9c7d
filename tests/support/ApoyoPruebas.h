#pragma once

#include "Dialogos.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <vector>

// Runs a test in a fresh temporary directory made current, and goes back afterwards.
class DirectorioTemporal {
public:
    DirectorioTemporal();
    ~DirectorioTemporal();
    QString Ruta(const QString& nombre) const { return dir_.filePath(nombre); }
    bool Valido() const { return dir_.isValid(); }

private:
    QTemporaryDir dir_;
    QString anterior_;
};

QByteArray LeerBytes(const QString& ruta);
void EscribirBytes(const QString& ruta, const QByteArray& bytes);
// Joins lines with CR LF after each, as the program writes them.
QByteArray LineasCRLF(const std::vector<QByteArray>& lineas);

// Records every message box instead of showing it, for as long as it lives.
class RegistroMensajes {
public:
    RegistroMensajes();
    ~RegistroMensajes();
    std::vector<Dialogos::Mensaje> mensajes;
};
