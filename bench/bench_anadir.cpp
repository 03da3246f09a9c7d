// SPDX-License-Identifier: GPL-3.0-or-later
// From the name service's answer to the new entry highlighted, in a main window holding N entries
// (the handler inserts, saves the whole file and highlights). Usage: bench_anadir [N] [repetitions]
#include "DatosSinteticos.h"
#include "app/TForm1.h"
#include "hostlist/BloquesAparte.h"
#include "platform/TNMEcho.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// Answers at once, through the event loop, and notes when it did.
class ResolvedorInmediato : public Resolvedor {
public:
    QElapsedTimer* reloj = nullptr;
    qint64 respondido = 0;
    bool Resolver(const QByteArray&, QObject* contexto, Respuesta alTerminar) override {
        QTimer::singleShot(0, contexto, [this, alTerminar] {
            respondido = reloj->nsecsElapsed();
            alTerminar({0x0A010203u});
        });
        return true;
    }
};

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

    auto resolvedor = std::make_shared<ResolvedorInmediato>();
    QElapsedTimer reloj;
    resolvedor->reloj = &reloj;
    const TNMEcho::ResolvedorTemporal porDefecto(resolvedor);
    TForm1 ventana;
    ventana.FormCreate();
    ventana.show();
    // The add strip, by name as the tests find it.
    auto* nombre = ventana.findChild<QLineEdit*>(QStringLiteral("editNombreServidor"));
    auto* anadir = ventana.findChild<QPushButton*>(QStringLiteral("btnAnadir"));
    if (!nombre || !anadir) {
        std::fprintf(stderr, "The window has no editNombreServidor or btnAnadir.\n");
        return 1;
    }
    for (int i = 0; i < repeticiones; ++i) {
        nombre->setText(QStringLiteral("nuevo-%1.ejemplo.es").arg(i));
        reloj.start();
        anadir->click();
        const qint64 fin = reloj.nsecsElapsed();
        std::printf("%d entries: answer to highlighted entry %.1f ms\n", ventana.Lista().Cuenta(),
                    static_cast<double>(fin - resolvedor->respondido) / 1e6);
    }
    return 0;
}
