// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AvisoDeCarpeta.h"

#include "hostlist/EInOutError.h"
#include "platform/Dialogos.h"

#include <QDir>

#include <cerrno>

#include <unistd.h>

namespace AvisoDeCarpeta {

bool AvisarSiNoSePuedeEscribir(QWidget* dueno) {
    // Checked by the system itself, which knows of read-only mounts and of root.
    if (::access(".", W_OK) == 0)
        return false;
    const int error = errno;
    Dialogos::MessageBox(dueno,
                         QString::fromStdString(EInOutError::MensajePara(error)) + QStringLiteral(".\nCarpeta: ") +
                             QDir::toNativeSeparators(QDir::currentPath()),
                         QStringLiteral("Tolvena"), Dialogos::Icono::Error);
    return true;
}

} // namespace AvisoDeCarpeta
