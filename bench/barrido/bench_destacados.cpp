// SPDX-License-Identifier: GPL-3.0-or-later
// What setting changed addresses in bold and summing up a sweep cost: a sweep of N entries with the timer's
// pace taken out (a tick as soon as the loop is free) and numeric names, which resolve at once, so
// what is left is the sweep's own bookkeeping: the work file, putting every entry back into the
// list under a view, the final save. Each case runs with and without the bold and the summary.
// Usage: bench_destacados [N] [repetitions]
#include "app/CambiosDestacados.h"
#include "app/ResumenComprobacion.h"
#include "checkall/AnfitrionBarrido.h"
#include "checkall/MotorBarrido.h"
#include "checkall/TfrmComprobarTodos.h"
#include "hostlist/DatosFichero.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/ListaTipos.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

class Anfitrion : public AnfitrionBarrido {
public:
    explicit Anfitrion(bool destacar) : destacar_(destacar) {
        vista.setModel(&lista);
        destacados = new CambiosDestacados(lista, &vista);
        // Not shown: painting is the same with or without bold at a tick's pace, and here it
        // would only add noise.
        vista.resize(400, 225);
    }
    void InsertarEntrada(const QByteArray& nombre, const QByteArray& ip, const QByteArray& tipo) override {
        lista.InsertarEntrada(nombre, ip, tipo);
    }
    void InsertarVarias(std::vector<Entrada> entradas) override { lista.InsertarVarias(std::move(entradas)); }
    void GuardarDatos() override { ::GuardarDatos(lista, tipos); }
    void VaciarLista() override { lista.Vaciar(); }
    void RecargarLista() override {
        lista.Vaciar();
        ::CargarDatos(lista);
    }
    void EntradaComprobada(const QByteArray& nombre, const QByteArray& antes, const QByteArray& ahora) {
        if (!destacar_)
            return;
        reloj.start();
        destacados->Destacar(nombre, antes, ahora);
        nsDestacar += reloj.nsecsElapsed();
    }
    void BarridoTerminado(const ResultadoBarrido& r) {
        if (destacar_ && !r.cambios.empty()) {
            reloj.start();
            resumen = ResumenComprobacion::Texto(r);
            nsDestacar += reloj.nsecsElapsed();
        }
        cambios = static_cast<int>(r.cambios.size());
        terminado = true;
    }

    ListaTipos tipos;
    ListaEntradas lista{tipos};
    QTableView vista;
    CambiosDestacados* destacados = nullptr;
    QString resumen;
    int cambios = 0;
    bool terminado = false;
    qint64 nsDestacar = 0; // inside the bold and the summary alone
    QElapsedTimer reloj;

private:
    bool destacar_;
};

// The process's CPU time, user and system, in milliseconds: less troubled than the wall clock by
// whatever else the machine runs.
double MsDeCpu() {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return (uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) * 1e3 + (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e3;
}

// The i-th address (i below 2^24) under the first byte `primero`.
QByteArray Direccion(int i, int primero) {
    return QByteArray::number(primero) + '.' + QByteArray::number(i >> 16) + '.' + QByteArray::number((i >> 8) & 0xFF) +
           '.' + QByteArray::number(i & 0xFF);
}

// One sweep of n entries named by their own numeric address; `cambian`: each had another address before.
struct Medida {
    double ms = 0;         // the whole sweep, CPU
    double msDestacar = 0; // of which in the bold and the summary, wall clock
    int cambios = 0;
    int destacadas = 0;
};

Medida Barrido(int n, bool cambian, bool destacar, QWidget& dueno) {
    Anfitrion anfitrion(destacar);
    std::vector<Entrada> entradas;
    for (int i = 0; i < n; ++i)
        entradas.push_back({Direccion(i, 10), cambian ? Direccion(i, 11) : Direccion(i, 10), "Prueba"});
    anfitrion.lista.InsertarVarias(std::move(entradas));
    anfitrion.GuardarDatos();

    const double cpu0 = MsDeCpu();
    QPointer<TfrmComprobarTodos> ventana = new TfrmComprobarTodos(&dueno, anfitrion);
    QObject::connect(&ventana->Motor(), &MotorBarrido::EntradaComprobada,
                     [&anfitrion](const QByteArray& nombre, const QByteArray& antes, const QByteArray& ahora) {
                         anfitrion.EntradaComprobada(nombre, antes, ahora);
                     });
    QObject::connect(&ventana->Motor(), &MotorBarrido::Terminado,
                     [&anfitrion](const ResultadoBarrido& r) { anfitrion.BarridoTerminado(r); });
    ventana->IniciarComprobacion();
    if (ventana)
        ventana->Timer->setInterval(0);
    while (!anfitrion.terminado)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Medida m;
    m.ms = MsDeCpu() - cpu0;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m.msDestacar = anfitrion.nsDestacar / 1e6;
    m.cambios = anfitrion.cambios;
    m.destacadas = anfitrion.destacados->Cuenta();
    return m;
}

double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int repeticiones = argc > 2 ? std::atoi(argv[2]) : 5;
    if (n < 1 || n > (1 << 24) || repeticiones < 1) {
        std::fprintf(stderr, "usage: bench_destacados [N] [repetitions]\n");
        return 2;
    }
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QWidget dueno;

    std::printf("sweep bookkeeping, %d entries, CPU ms, median of %d runs\n", n, repeticiones);
    for (const bool cambian : {false, true}) {
        // Runs with and without alternate, so a change of the machine's pace falls on both.
        std::vector<double> tiempos[2], enDestacar;
        Medida ultima[2];
        for (int r = 0; r < repeticiones; ++r)
            for (const bool destacar : {false, true}) {
                ultima[destacar] = Barrido(n, cambian, destacar, dueno);
                tiempos[destacar].push_back(ultima[destacar].ms);
                if (destacar)
                    enDestacar.push_back(ultima[destacar].msDestacar);
            }
        for (const bool destacar : {false, true})
            std::printf("  %-22s %-16s %9.1f ms  (min %.1f, max %.1f; %d changed, %d in bold)\n",
                        cambian ? "every address changes" : "nothing changes", destacar ? "bold + summary" : "without",
                        Mediana(tiempos[destacar]),
                        *std::min_element(tiempos[destacar].begin(), tiempos[destacar].end()),
                        *std::max_element(tiempos[destacar].begin(), tiempos[destacar].end()), ultima[destacar].cambios,
                        ultima[destacar].destacadas);
        std::printf("  difference of the medians: %+.1f %%; inside the bold and the summary: %.1f ms (%.2f %% of the "
                    "sweep)\n",
                    100.0 * (Mediana(tiempos[1]) - Mediana(tiempos[0])) / Mediana(tiempos[0]), Mediana(enDestacar),
                    100.0 * Mediana(enDestacar) / Mediana(tiempos[1]));
    }
    return 0;
}
