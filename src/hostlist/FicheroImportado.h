// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// A file chosen or dropped for import, read so that no file can hold the window: what is not a
// regular file (a FIFO, a device, a socket, a folder) is never read, nor waited for; a file larger
// than the limit is not read either; a file growing while it is read stops being read at the limit.
struct FicheroImportado {
    static constexpr qint64 Maximo = qint64{256} * 1024 * 1024;

    enum class Clase { Fichero, Tuberia, Dispositivo, Socket, Carpeta, Otra };
    Clase clase = Clase::Fichero;
    qint64 tamano = 0; // of a regular file; past Maximo its bytes are not read
    QByteArray bytes;

    bool Legible() const { return clase == Clase::Fichero && tamano <= Maximo; }

    // Throws EInOutError when the file cannot be opened or read.
    static FicheroImportado Leer(const QString& ruta);
};
