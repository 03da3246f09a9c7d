// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ResumenComprobacion.h"

#include "hostlist/Ansi.h"
#include "hostlist/Entrada.h"

#include <QStringList>

#include <algorithm>

namespace ResumenComprobacion {

QString Titulo(const ResultadoBarrido& resultado) {
    return resultado.interrumpido ? QStringLiteral("Comprobación interrumpida")
                                  : QStringLiteral("Comprobación terminada");
}

QString Texto(const ResultadoBarrido& resultado) {
    int sinResolver = 0;
    // The comparison adds 1 for each change that ended without an address. Of 5 changes with 2
    // such, 2 no longer resolve and the other 3 have a new address.
    for (const CambioBarrido& c : resultado.cambios)
        sinResolver += c.ahora == SinResolver;
    const int nuevas = static_cast<int>(resultado.cambios.size()) - sinResolver;

    QString comprobadas = QString::number(resultado.comprobadas);
    if (resultado.interrumpido)
        comprobadas += QStringLiteral(" de ") + QString::number(resultado.total);
    // The empty last string leaves a blank line between the totals and the list of changes.
    QStringList lineas = {QStringLiteral("Entradas comprobadas: ") + comprobadas,
                          QStringLiteral("Con dirección nueva: ") + QString::number(nuevas),
                          QStringLiteral("Ya no resuelven: ") + QString::number(sinResolver), QString()};
    // With 25 changes, 20 are listed and the last line says "y 5 más"; with 20 or fewer there is
    // no such line.
    const int listadas = std::min(LineasMaximas, static_cast<int>(resultado.cambios.size()));
    for (int i = 0; i < listadas; ++i) {
        const CambioBarrido& c = resultado.cambios[static_cast<size_t>(i)];
        lineas.append(AnsiAUnicode(c.nombre) + QLatin1Char(' ') + AnsiAUnicode(c.antes) + QStringLiteral(" → ") +
                      AnsiAUnicode(c.ahora));
    }
    // Unsigned, but it cannot wrap: listadas is at most the number of changes.
    if (const auto resto = resultado.cambios.size() - static_cast<size_t>(listadas); resto > 0)
        lineas.append(QStringLiteral("y ") + QString::number(resto) + QStringLiteral(" más"));
    return lineas.join(QLatin1Char('\n'));
}

} // namespace ResumenComprobacion
