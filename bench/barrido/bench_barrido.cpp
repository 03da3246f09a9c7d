// SPDX-License-Identifier: GPL-3.0-or-later
// How long a check-all sweep takes: N names that resolve from the hosts file, through the system's
// resolver. The timer sets the pace (one entry per 100 ms tick), so the figure to watch is the
// overhead above N x 100 ms. Usage: bench_barrido [N] [repetitions]
#include "checkall/MotorBarrido.h"
#include "checkall/TfrmComprobarTodos.h"
#include "hostlist/AnfitrionBarrido.h"
#include "hostlist/BloquesAparte.h"
#include "hostlist/DatosFichero.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/ListaTipos.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Times complete sweeps driven through the real check-all window. Each repetition fills a fresh
// Anfitrion, saves it and hands it to a TfrmComprobarTodos, which reaches the list through the
// AnfitrionBarrido overrides. main then handles events until the engine's Terminado signal sets
// terminado, and prints the elapsed time, the CPU time and the number of addresses resolved.
class Anfitrion : public AnfitrionBarrido {
public:
    QString Ruta() const override { return NombreFicheroDatos; }
    void InsertarEntrada(const QByteArray& nombre, const QByteArray& ip, const QByteArray& tipo) override {
        lista.InsertarEntrada(nombre, ip, tipo);
    }
    void GuardarDatos() override { EscribirFicheroDatos(lista, tipos); }
    void VaciarLista() override { lista.Vaciar(); }
    void RecargarLista() override {
        lista.Vaciar();
        LeerFicheroDatos(lista);
    }
    void BarridoTerminado(const ResultadoBarrido&) { terminado = true; }

    // Must stay declared before lista, which is constructed from it and destroyed first.
    ListaTipos tipos;
    ListaEntradas lista{tipos};
    bool terminado = false;
};

// "localhost" in its n-th spelling of capitals: distinct entries that all resolve from the hosts file.
QByteArray Variante(int n) {
    // Bit i of n capitalises letter i, so 5 gives "LoCalhost". Nine letters allow 512 spellings,
    // hence the upper limit on N in main.
    QByteArray nombre("localhost");
    for (int i = 0; i < nombre.size(); ++i)
        if (n & (1 << i))
            nombre[i] = static_cast<char>(nombre[i] - 'a' + 'A');
    return nombre;
}

// The total for the whole process since it started, user and system time together; callers
// subtract two readings.
double SegundosDeCpu() {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_utime.tv_sec + uso.ru_stime.tv_sec + (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    MapearBloquesGrandesAparte();
    // Keeps a platform already set in the environment. It has to come before QApplication, which
    // reads the variable when constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 50;
    const int repeticiones = argc > 2 ? std::atoi(argv[2]) : 3;
    // atoi gives 0 for text that isn't a number, so that is rejected here too.
    if (n < 1 || n > 512 || repeticiones < 1) {
        std::fprintf(stderr, "usage: bench_barrido [N, 1..512] [repetitions]\n");
        return 2;
    }

    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QWidget dueno;
    dueno.show();

    std::printf("sweep of %d names from the hosts file; floor %d ms (N x 100 ms)\n", n, n * 100);
    for (int r = 0; r < repeticiones; ++r) {
        Anfitrion anfitrion;
        for (int i = 0; i < n; ++i)
            anfitrion.lista.InsertarEntrada(Variante(i), "0.0.0.0", "Prueba");
        anfitrion.GuardarDatos();

        QElapsedTimer reloj;
        const double cpu0 = SegundosDeCpu();
        reloj.start();
        QPointer<TfrmComprobarTodos> ventana = new TfrmComprobarTodos(&dueno, anfitrion);
        // Connected before the sweep starts, so that its end can't be missed.
        QObject::connect(&ventana->Motor(), &MotorBarrido::Terminado,
                         [&anfitrion](const ResultadoBarrido& r) { anfitrion.BarridoTerminado(r); });
        ventana->show();
        ventana->IniciarComprobacion();
        // Sleeps until an event arrives, so waiting adds little to the CPU figure.
        while (!anfitrion.terminado)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const qint64 ms = reloj.elapsed();
        const double cpu = SegundosDeCpu() - cpu0;
        // Carries out pending deleteLater calls while anfitrion still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        int resueltas = 0;
        for (int i = 0; i < anfitrion.lista.Cuenta(); ++i)
            resueltas += anfitrion.lista.EntradaEn(i).ip == "127.0.0.1";
        // With N = 50 the floor is 5000 ms, so a run of 5100 ms prints +2.00 %.
        std::printf("run %d: %lld ms, %+.2f %% over the floor, CPU %.0f ms, %d of %d resolved\n", r + 1,
                    static_cast<long long>(ms), 100.0 * (ms - n * 100) / (n * 100), cpu * 1000, resueltas, n);
    }
    return 0;
}
