// SPDX-License-Identifier: GPL-3.0-or-later
// CPU used while one host lookup waits 2 s for a slow name service. The target is under 1 % of one
// core. Run with QT_QPA_PLATFORM=offscreen where there is no display.
#include "platform/TNMEcho.h"

#include <QApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/time.h>

#include <chrono>

namespace {

// Answers every name with 127.0.0.1 after a fixed delay, from the event loop.
class ResolvedorLento : public Resolvedor {
public:
    explicit ResolvedorLento(int ms) : ms_(ms) {}
    bool Resolver(const QByteArray&, QObject* contexto, Respuesta alTerminar) override {
        QTimer::singleShot(ms_, contexto, [alTerminar] { alTerminar({0x7F000001u}); });
        return true;
    }

private:
    int ms_;
};

double SegundosDeCpu() {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    const auto segundos = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return segundos(uso.ru_utime) + segundos(uso.ru_stime);
}

void BM_EsperaDeUnaConsulta(benchmark::State& state) {
    TNMEcho echo;
    echo.SetResolvedor(std::make_shared<ResolvedorLento>(static_cast<int>(state.range(0))));
    echo.Host = "lento.example";
    double cpu = 0;
    double pared = 0;
    for (auto _ : state) {
        const double cpuAntes = SegundosDeCpu();
        const auto antes = std::chrono::steady_clock::now();
        echo.ResolveRemoteHost();
        pared += std::chrono::duration<double>(std::chrono::steady_clock::now() - antes).count();
        cpu += SegundosDeCpu() - cpuAntes;
    }
    state.counters["cpu_ms"] = cpu * 1e3;
    state.counters["cpu_pct_de_un_nucleo"] = pared > 0 ? 100.0 * cpu / pared : 0;
}

} // namespace

BENCHMARK(BM_EsperaDeUnaConsulta)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
