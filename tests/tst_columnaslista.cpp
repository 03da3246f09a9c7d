// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ColumnasLista.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/ListaTipos.h"

#include <QTest>

// The list's columns as the window gives them to the model.
class PruebaColumnasLista : public QObject {
    Q_OBJECT
private slots:
    void anchoColumnaTipo_data() {
        QTest::addColumn<int>("cuenta");
        QTest::addColumn<int>("ancho");
        // The width depends only on the entry count and steps down once, between 12 and 13: twelve
        // entries still give 107, thirteen give 91. The rows for 0 and 1000000 check that both
        // ends keep those values.
        QTest::newRow("vacía") << 0 << 107;
        QTest::newRow("doce") << 12 << 107;
        QTest::newRow("trece") << 13 << 91;
        QTest::newRow("muchas") << 1000000 << 91;
    }
    void anchoColumnaTipo() {
        QFETCH(int, cuenta);
        QFETCH(int, ancho);
        QCOMPARE(AnchoColumnaTipo(cuenta), ancho);
    }

    void titulosYAlineacion() {
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        RotularColumnas(lista);
        // The cell check below needs a row 0 to read from.
        lista.InsertarEntrada("srv", "10.0.0.1", "Web");
        const QStringList titulos = {"Orden", QString::fromUtf8("Dirección IP"), "Servidor", "Tipo"};
        for (int c = 0; c < ListaEntradas::NumColumnas; ++c) {
            QCOMPARE(lista.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), titulos[c]);
            // Only the address column is centred; the others, the key column included, are
            // left-aligned.
            const Qt::Alignment esperada =
                Qt::AlignVCenter | (c == ListaEntradas::ColIP ? Qt::AlignHCenter : Qt::AlignLeft);
            // A role left unset would convert to empty flags and fail here, since esperada holds
            // at least AlignVCenter.
            QCOMPARE(lista.headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(), esperada);
            QCOMPARE(lista.index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), esperada);
        }
    }
};

// Runs on a QCoreApplication, so a test added here cannot create widgets.
QTEST_GUILESS_MAIN(PruebaColumnasLista)
#include "tst_columnaslista.moc"
