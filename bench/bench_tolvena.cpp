// Speed of the host list at 1,000, 10,000 and 100,000 entries.
#include "hostlist/Busqueda.h"
#include "hostlist/Claves.h"
#include "hostlist/DatosFichero.h"
#include "DatosSinteticos.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/ListaTipos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

void EscribirFichero(const QString& ruta, int n) {
    QFile f(ruta);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(FicheroSintetico(n));
}

// Resident set size in MB, from /proc.
double MegasResidentes() {
    std::ifstream status("/proc/self/status");
    std::string linea;
    while (std::getline(status, linea))
        if (linea.rfind("VmRSS:", 0) == 0)
            return std::stod(linea.substr(6)) / 1024.0;
    return 0;
}

void BM_Cargar(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString ruta = dir.filePath("IP_Data.dat");
    EscribirFichero(ruta, n);
    for (auto _ : state) {
        auto tipos = std::make_unique<ListaTipos>();
        auto lista = std::make_unique<ListaEntradas>(*tipos);
        CargarDatos(*lista, ruta);
        benchmark::DoNotOptimize(lista->Cuenta());
        // Freeing the list is no part of loading it.
        state.PauseTiming();
        lista.reset();
        tipos.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}

void BM_Guardar(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString ruta = dir.filePath("IP_Data.dat");
    ListaTipos tipos;
    ListaEntradas lista(tipos);
    lista.InsertarVarias(EntradasSinteticas(n));
    for (auto _ : state)
        GuardarDatos(lista, tipos, ruta);
    state.SetComplexityN(n);
}

// One insertion of a new name into a list of n (removed again outside the timing).
void BM_InsertarUna(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ListaTipos tipos;
    ListaEntradas lista(tipos);
    lista.InsertarVarias(EntradasSinteticas(n));
    int i = 0;
    for (auto _ : state) {
        const QByteArray nombre = "nuevo-" + QByteArray::number(i++) + ".ejemplo.es";
        lista.InsertarEntrada(nombre, "10.1.2.3", "Web");
        state.PauseTiming();
        lista.Eliminar(lista.PosicionDe(nombre));
        state.ResumeTiming();
    }
}

// A search that finds nothing walks the whole list.
void BM_BuscarTodo(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ListaTipos tipos;
    ListaEntradas lista(tipos);
    lista.InsertarVarias(EntradasSinteticas(n));
    const QByteArray aguja = Normalizar("no-existe-en-la-lista");
    for (auto _ : state) {
        int pos = 0;
        benchmark::DoNotOptimize(Escanear(lista, pos, aguja, ListaEntradas::ColServidor));
    }
    state.SetComplexityN(n);
}

// Registered first, so the heap has not grown yet: resident memory of 100,000 loaded entries.
void BM_MemoriaCon100000(benchmark::State& state) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath("IP_Data.dat");
    EscribirFichero(ruta, 100000);
    const double antes = MegasResidentes();
    ListaTipos tipos;
    ListaEntradas lista(tipos);
    CargarDatos(lista, ruta);
    for (auto _ : state)
        benchmark::DoNotOptimize(lista.Cuenta());
    state.counters["MB_lista"] = MegasResidentes() - antes;
    state.counters["MB_proceso"] = MegasResidentes();
}

} // namespace

BENCHMARK(BM_MemoriaCon100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cargar)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Guardar)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertarUna)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuscarTodo)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// `bench_tolvena --generar N FILE` writes a data file of N entries for the start-up measurement.
int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--generar") {
        EscribirFichero(QString::fromLocal8Bit(argv[3]), std::atoi(argv[2]));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
