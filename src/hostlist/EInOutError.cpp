#include "hostlist/EInOutError.h"

#include <cerrno>

EInOutError::EInOutError(int codigoSistema) : std::runtime_error(MensajePara(codigoSistema)), codigo_(codigoSistema) {}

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
