// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SelectorBusqueda.h"

#include "hostlist/ListaEntradas.h"

QStringList CamposDeBusqueda() {
    return {QStringLiteral("Dir. IP"), QStringLiteral("Servidor"), QStringLiteral("Tipo")};
}

int CampoDeSelector(const QString& selector) {
    // The match is exact and case-sensitive, so these captions must stay equal to those in
    // CamposDeBusqueda; a caption changed there alone would choose no column.
    if (selector == QLatin1String("Dir. IP"))
        return ListaEntradas::ColIP;
    if (selector == QLatin1String("Servidor"))
        return ListaEntradas::ColServidor;
    if (selector == QLatin1String("Tipo"))
        return ListaEntradas::ColTipo;
    return -1;
}
