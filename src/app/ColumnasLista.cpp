// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ColumnasLista.h"

#include "hostlist/ListaEntradas.h"

#include <QAbstractItemModel>
#include <QString>

// Labels and aligns each column through the model's header data, and separately picks the width of
// the "Tipo" column from the entry count: 12 entries give 107, 13 give 91.
void RotularColumnas(QAbstractItemModel& lista) {
    // A caption's place in the array is its column number, so the order must match the column
    // constants of ListaEntradas.
    const QString titulos[ListaEntradas::NumColumnas] = {QStringLiteral("Orden"), QStringLiteral("Dirección IP"),
                                                         QStringLiteral("Servidor"), QStringLiteral("Tipo")};
    for (int c = 0; c < ListaEntradas::NumColumnas; ++c) {
        lista.setHeaderData(c, Qt::Horizontal, titulos[c], Qt::DisplayRole);
        const Qt::Alignment alineacion =
            Qt::AlignVCenter | (c == ListaEntradas::ColIP ? Qt::AlignHCenter : Qt::AlignLeft);
        lista.setHeaderData(c, Qt::Horizontal, QVariant::fromValue(alineacion), Qt::TextAlignmentRole);
    }
}

int AnchoColumnaTipo(int cuenta) {
    return cuenta < 13 ? 107 : 91;
}
