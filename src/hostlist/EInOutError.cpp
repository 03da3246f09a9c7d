// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/EInOutError.h"

#include <QFileInfo>

#include <cerrno>

// Made absolute now: the path is relative to the current folder of the moment it failed in.
EInOutError::EInOutError(int codigoSistema, const QString& ruta)
    : std::runtime_error(MensajePara(codigoSistema)), codigo_(codigoSistema),
      ruta_(ruta.isEmpty() ? QString() : QFileInfo(ruta).absoluteFilePath()) {}

std::string EInOutError::MensajePara(int codigoSistema) {
    switch (codigoSistema) {
    case ENOENT:
        return "File not found";
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return "File access denied";
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return "Disk full";
    case LecturaTrasFin:
        return "Read beyond end of file";
    default:
        return "I/O error " + std::to_string(codigoSistema);
    }
}
