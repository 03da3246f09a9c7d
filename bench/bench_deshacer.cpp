// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo in a main window of N entries, from the command to the file saved and the list
// shown: a removal, and an import of N entries of which half replace entries of the list.
// Usage: bench_deshacer [N] [repetitions]
#include "DatosSinteticos.h"
#include "app/TForm1.h"
#include "hostlist/BloquesAparte.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double Ms(QElapsedTimer& reloj) {
    return static_cast<double>(reloj.nsecsElapsed()) / 1e6;
}

double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    MapearBloquesGrandesAparte();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int repeticiones = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QFile f("IP_Data.dat");
    f.open(QIODevice::WriteOnly);
    f.write(FicheroSintetico(n));
    f.close();

    // Every other entry of the list with a new address, and as many new names.
    std::vector<Entrada> importadas;
    const std::vector<Entrada> sinteticas = EntradasSinteticas(n);
    for (int i = 0; i < n; ++i) {
        Entrada e = sinteticas[static_cast<size_t>(i)];
        if (i % 2 == 0)
            e.nombre = "nueva-" + e.nombre;
        e.ip = "10.8." + QByteArray::number(i / 250 % 250) + '.' + QByteArray::number(i % 250);
        importadas.push_back(std::move(e));
    }

    TForm1 ventana;
    ventana.FormCreate();
    ventana.show();
    // The menu's items, by name as the tests find them.
    QAction* eliminar = ventana.findChild<QAction*>(QStringLiteral("Eliminar"));
    QAction* deshacer = ventana.findChild<QAction*>(QStringLiteral("Deshacer"));
    QAction* rehacer = ventana.findChild<QAction*>(QStringLiteral("Rehacer"));
    if (!eliminar || !deshacer || !rehacer) {
        std::fprintf(stderr, "The window has no Eliminar, Deshacer or Rehacer item.\n");
        return 1;
    }
    std::vector<double> quitar, deshacerQuitar, importar, deshacerImportar, rehacerImportar;
    QElapsedTimer reloj;
    for (int i = 0; i < repeticiones; ++i) {
        ventana.MarcarEntrada(ventana.Lista().Cuenta() / 2);
        reloj.start();
        eliminar->trigger();
        quitar.push_back(Ms(reloj));
        reloj.start();
        deshacer->trigger();
        deshacerQuitar.push_back(Ms(reloj));

        reloj.start();
        ventana.Doc().AnadirVarias(importadas); // what the import does once confirmed
        importar.push_back(Ms(reloj));
        reloj.start();
        deshacer->trigger();
        deshacerImportar.push_back(Ms(reloj));
        reloj.start();
        rehacer->trigger();
        rehacerImportar.push_back(Ms(reloj));
        deshacer->trigger();
    }
    std::printf("%d entries, median of %d: remove %.1f ms, undo it %.1f ms; import of %d (%d new) %.1f ms, undo it "
                "%.1f ms, redo %.1f ms\n",
                n, repeticiones, Mediana(quitar), Mediana(deshacerQuitar), n, (n + 1) / 2, Mediana(importar),
                Mediana(deshacerImportar), Mediana(rehacerImportar));
    return 0;
}
