// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the host list at 1,000 to 100,000 entries, and 1,000,000 with --grande, beside the
// references that bound it, measured in the same run:
//   RefOrdenar: GNU sort (C.UTF-8) on the same keys the list orders by, read from a file;
//   RefEscribir: the bytes of the save written in one go, fdatasync and rename;
//   RefBuscar, RefBuscarFichero: memmem over each name, and over the whole file's bytes at once.
// and importing a hosts file (BM_Importar) beside loading a data file of the same size (BM_Cargar).
// Times are wall clock; the "CPU" column is the whole process's CPU time, all threads included.
// Memory is measured in a fresh process per figure: `bench_tolvena --memoria N`, and for an import
// `bench_tolvena --memoria-importacion csv|hosts N`.
#include "DatosSinteticos.h"
#include "hostlist/Ansi.h"
#include "hostlist/BloquesAparte.h"
#include "hostlist/Busqueda.h"
#include "hostlist/Claves.h"
#include "hostlist/DatosFichero.h"
#include "hostlist/Documento.h"
#include "hostlist/FicheroImportado.h"
#include "hostlist/FicheroTexto.h"
#include "hostlist/Importacion.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/ListaPreparada.h"
#include "hostlist/ListaTipos.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

void EscribirFichero(const QString& ruta, int n, int tiposDistintos = 0) {
    QFile f(ruta);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(FicheroSintetico(n, tiposDistintos));
}

// The synthetic file once per size and kind, in file order (as generated) or in list order (as a
// save leaves it).
QString Fichero(int n, int tiposDistintos, bool enOrdenDeLista) {
    static QTemporaryDir dir;
    static std::map<std::tuple<int, int, bool>, QString> hechos;
    const auto clave = std::make_tuple(n, tiposDistintos, enOrdenDeLista);
    if (const auto it = hechos.find(clave); it != hechos.end())
        return it->second;
    const QString ruta =
        dir.filePath(QStringLiteral("IP_Data_%1_%2_%3.dat").arg(n).arg(tiposDistintos).arg(enOrdenDeLista));
    if (enOrdenDeLista) {
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        lista.InsertarVarias(EntradasSinteticas(n, tiposDistintos));
        EscribirFicheroDatos(lista, tipos, ruta);
    } else {
        EscribirFichero(ruta, n, tiposDistintos);
    }
    return hechos[clave] = ruta;
}

// CPU seconds, user and system, of the children waited for so far.
double SegundosDeHijos() {
    rusage uso{};
    getrusage(RUSAGE_CHILDREN, &uso);
    return static_cast<double>(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) +
           static_cast<double>(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}

// Kilobytes of a /proc/self/status line: VmRSS (now) or VmHWM (peak).
long KilosDe(const char* campo) {
    std::ifstream status("/proc/self/status");
    std::string linea;
    while (std::getline(status, linea))
        if (linea.rfind(campo, 0) == 0)
            return std::stol(linea.substr(std::strlen(campo) + 1));
    return 0;
}

// The peak (VmHWM) set back to what is resident now, so the next one read is the peak since.
void PicoDesdeAhora() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Args: entries, distinct types (0: ten), file in list order.
void BM_Cargar(benchmark::State& state) {
    const QString ruta = Fichero(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2));
    for (auto _ : state) {
        auto tipos = std::make_unique<ListaTipos>();
        auto lista = std::make_unique<ListaEntradas>(*tipos);
        LeerFicheroDatos(*lista, ruta);
        benchmark::DoNotOptimize(lista->Cuenta());
        // Freeing the list is no part of loading it.
        state.PauseTiming();
        lista.reset();
        tipos.reset();
        state.ResumeTiming();
    }
}

void BM_Guardar(benchmark::State& state) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath("IP_Data.dat");
    ListaTipos tipos;
    ListaEntradas lista(tipos);
    LeerFicheroDatos(lista,
                     Fichero(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2)));
    for (auto _ : state)
        EscribirFicheroDatos(lista, tipos, ruta);
}

// One write of the bytes, fdatasync, rename over the destination.
bool EscribirDeUnGolpe(const QByteArray& bytes, const QByteArray& destino) {
    const QByteArray nuevo = destino + ".nuevo";
    const int fd = ::open(nuevo.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    return fd >= 0 && ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size() &&
           ::fdatasync(fd) == 0 && ::close(fd) == 0 && std::rename(nuevo.constData(), destino.constData()) == 0;
}

// The floor of a save: the same bytes, one write, fdatasync, rename over the old file.
void BM_RefEscribir(benchmark::State& state) {
    QTemporaryDir dir;
    const QByteArray destino = QFile::encodeName(dir.filePath("IP_Data.dat"));
    QFile f(Fichero(static_cast<int>(state.range(0)), 0, true));
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    for (auto _ : state)
        if (!EscribirDeUnGolpe(bytes, destino))
            state.SkipWithError("write failed");
}

// GNU sort on the keys of the name order (UTF-8, one a line), from a file to /dev/null.
void BM_RefOrdenar(benchmark::State& state) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath("claves.txt");
    {
        QFile f(ruta);
        f.open(QIODevice::WriteOnly);
        QByteArray todo;
        for (const Entrada& e : EntradasSinteticas(static_cast<int>(state.range(0))))
            todo += AnsiAUnicode(ConstruirClave(Orden::PorNombre, e)).toUtf8() + '\n';
        f.write(todo);
    }
    const std::string orden = "LC_ALL=C.UTF-8 sort " + QFile::encodeName(ruta).toStdString() + " >/dev/null";
    // The process's CPU column leaves out the children: sort's own CPU is counted here.
    const double antes = SegundosDeHijos();
    for (auto _ : state)
        if (std::system(orden.c_str()) != 0)
            state.SkipWithError("sort failed");
    state.counters["cpu_sort_s"] = benchmark::Counter(SegundosDeHijos() - antes, benchmark::Counter::kAvgIterations);
}

// The floor of a scan in any order: memmem over the whole file's bytes, the names and all.
void BM_RefBuscarFichero(benchmark::State& state) {
    QFile f(Fichero(static_cast<int>(state.range(0)), 0, true));
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    const QByteArray aguja = Normalizar("no-existe-en-la-lista");
    for (auto _ : state)
        benchmark::DoNotOptimize(memmem(bytes.constData(), static_cast<size_t>(bytes.size()), aguja.constData(),
                                        static_cast<size_t>(aguja.size())));
}

// One insertion of a new name into a list of n (removed again outside the timing).
void BM_InsertarUna(benchmark::State& state) {
    ListaTipos tipos;
    ListaEntradas lista(tipos);
    LeerFicheroDatos(lista, Fichero(static_cast<int>(state.range(0)), 0, false));
    int i = 0;
    for (auto _ : state) {
        const QByteArray nombre = "nuevo-" + QByteArray::number(i++) + ".ejemplo.es";
        lista.InsertarEntrada(nombre, "10.1.2.3", "Web");
        state.PauseTiming();
        lista.Eliminar(lista.PosicionDe(nombre));
        state.ResumeTiming();
    }
}

// What adding a server costs the handler: one insertion and a save of the whole file.
void BM_Anadir(benchmark::State& state) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath("IP_Data.dat");
    ListaTipos tipos;
    ListaEntradas lista(tipos);
    LeerFicheroDatos(lista, Fichero(static_cast<int>(state.range(0)), 0, false));
    int i = 0;
    for (auto _ : state) {
        const QByteArray nombre = "nuevo-" + QByteArray::number(i++) + ".ejemplo.es";
        lista.InsertarEntrada(nombre, "10.1.2.3", "Web");
        EscribirFicheroDatos(lista, tipos, ruta);
        state.PauseTiming();
        lista.Eliminar(lista.PosicionDe(nombre));
        state.ResumeTiming();
    }
}

// A search that finds nothing walks the whole list. Args: entries, file in list order.
void BM_BuscarTodo(benchmark::State& state) {
    ListaTipos tipos;
    ListaEntradas lista(tipos);
    LeerFicheroDatos(lista, Fichero(static_cast<int>(state.range(0)), 0, state.range(1)));
    const QByteArray aguja = Normalizar("no-existe-en-la-lista");
    for (auto _ : state) {
        int pos = 0;
        benchmark::DoNotOptimize(Escanear(lista, pos, aguja, ListaEntradas::ColServidor));
    }
}

// The same scan after a re-sort by address and back by name, as header clicks do, from a file in
// another order: the rows are laid out anew by each re-sort.
void BM_BuscarTrasReordenar(benchmark::State& state) {
    ListaTipos tipos;
    ListaEntradas lista(tipos);
    LeerFicheroDatos(lista, Fichero(static_cast<int>(state.range(0)), 0, false));
    lista.Reordenar(Orden::PorIP);
    lista.Reordenar(Orden::PorNombre);
    const QByteArray aguja = Normalizar("no-existe-en-la-lista");
    for (auto _ : state) {
        int pos = 0;
        benchmark::DoNotOptimize(Escanear(lista, pos, aguja, ListaEntradas::ColServidor));
    }
}

// The floor of that scan: memmem over each name, in list order.
void BM_RefBuscar(benchmark::State& state) {
    ListaTipos tipos;
    ListaEntradas lista(tipos);
    LeerFicheroDatos(lista, Fichero(static_cast<int>(state.range(0)), 0, true));
    const QByteArray aguja = Normalizar("no-existe-en-la-lista");
    for (auto _ : state) {
        int hallados = 0;
        for (int i = 0; i < lista.Cuenta(); ++i) {
            const QByteArrayView n = lista.NombreEn(i);
            hallados += memmem(n.data(), static_cast<size_t>(n.size()), aguja.constData(),
                               static_cast<size_t>(aguja.size())) != nullptr;
        }
        benchmark::DoNotOptimize(hallados);
    }
}

// A click on another header, round the three orders: the list saved, then `orden` puts it in the
// next order.
template <typename F> void Reordenando(benchmark::State& state, F orden) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath("IP_Data.dat");
    QFile::copy(Fichero(static_cast<int>(state.range(0)), 0, true), ruta);
    ListaTipos tipos;
    ListaEntradas lista(tipos);
    LeerFicheroDatos(lista, ruta);
    const Orden modos[] = {Orden::PorIP, Orden::PorTipo, Orden::PorNombre};
    int i = 0;
    for (auto _ : state) {
        EscribirFicheroDatos(lista, tipos, ruta);
        orden(lista, ruta, modos[i++ % 3]);
    }
}

// Save, empty, reload under the new order.
void BM_Reordenar(benchmark::State& state) {
    Reordenando(state, [](ListaEntradas& lista, const QString& ruta, Orden modo) {
        lista.SetModoOrden(modo);
        lista.Vaciar();
        LeerFicheroDatos(lista, ruta);
    });
}

// As the window's document does it: save, then the listed entries laid out anew under the new order.
void BM_ReordenarEnVentana(benchmark::State& state) {
    Reordenando(state, [](ListaEntradas& lista, const QString&, Orden modo) { lista.Reordenar(modo); });
}

// What an outside change holds the window for: the list a worker prepared put in the old one's
// place, the old one let go. The reading, parsing and ordering before it are not timed.
void BM_PonerRecarga(benchmark::State& state) {
    const QString ruta = Fichero(static_cast<int>(state.range(0)), 0, true);
    ListaTipos tipos;
    ListaEntradas lista(tipos);
    LeerFicheroDatos(lista, ruta);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<ListaPreparada> nueva;
        {
            LectorTexto lector(ruta);
            nueva = lista.NuevaCarga().Preparar(lector);
        }
        state.ResumeTiming();
        lista.Sustituir(std::move(nueva));
    }
}

// Importing a hosts file of n lines into an empty list: reading it, the bulk insertion and the one
// save, as the window does once the import is confirmed. Beside BM_Cargar of the same size.
void BM_Importar(benchmark::State& state) {
    QTemporaryDir dir;
    const QString hosts = dir.filePath("hosts");
    {
        QByteArray bytes = "127.0.0.1\tlocalhost\n::1\tlocalhost ip6-localhost\n\n";
        int i = 0;
        for (const Entrada& e : EntradasSinteticas(static_cast<int>(state.range(0))))
            bytes += (e.ip == SinResolver ? "10.9.9." + QByteArray::number(i++ % 250) : e.ip) + '\t' + e.nombre + '\n';
        QFile f(hosts);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    const QString ruta = dir.filePath("IP_Data.dat");
    for (auto _ : state) {
        auto tipos = std::make_unique<ListaTipos>();
        auto lista = std::make_unique<ListaEntradas>(*tipos);
        {
            LectorTexto lector(hosts);
            lista->InsertarVarias(LeerImportacion(lector.TomarResto(), "Escoja Tipo...").entradas);
        }
        EscribirFicheroDatos(*lista, *tipos, ruta);
        benchmark::DoNotOptimize(lista->Cuenta());
        state.PauseTiming();
        lista.reset();
        tipos.reset();
        state.ResumeTiming();
    }
}

// A list as another program leaves it, of n entries with their addresses: a Spanish spreadsheet's
// CSV (Windows-1252, ';', CR LF) or a hosts file with the types as comments.
QByteArray ListaDeFuera(const std::string& clase, int n) {
    QByteArray r = clase == "csv" ? QByteArray("Servidor;Direcci\xf3n IP;Tipo\r\n") : QByteArray();
    int i = 0;
    for (const Entrada& e : EntradasSinteticas(n)) {
        const QByteArray ip = e.ip == SinResolver ? "10.9.9." + QByteArray::number(i++ % 250) : e.ip;
        r += clase == "csv" ? e.nombre + ';' + ip + ';' + e.tipo + "\r\n"
                            : ip + '\t' + e.nombre + "\t# " + e.tipo + '\n';
    }
    return r;
}

// An import in this fresh process as the window makes it once confirmed: the file read, its entries
// read, all inserted at once, one save.
int MemoriaImportacion(const char* programa, const std::string& clase, int n) {
    const QString ruta = QStringLiteral("/tmp/tolvena_importacion_%1").arg(getpid());
    const std::string hijo =
        std::string(programa) + " --generar-importacion " + clase + ' ' + std::to_string(n) + ' ' + ruta.toStdString();
    if (std::system(hijo.c_str()) != 0)
        return 1;
    QTemporaryDir dir;
    const long antes = KilosDe("VmRSS:");
    {
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        {
            const FicheroImportado fichero = FicheroImportado::Leer(ruta);
            lista.InsertarVarias(LeerImportacion(fichero.bytes, "Escoja Tipo...").entradas);
        }
        EscribirFicheroDatos(lista, tipos, dir.filePath("IP_Data.dat"));
        std::printf("%d entries imported from a %s file of %lld bytes: list %.0f MB resident, process %.0f MB, peak "
                    "%.0f MB\n",
                    lista.Cuenta(), clase.c_str(), static_cast<long long>(QFileInfo(ruta).size()),
                    static_cast<double>(KilosDe("VmRSS:") - antes) / 1024.0, KilosDe("VmRSS:") / 1024.0,
                    KilosDe("VmHWM:") / 1024.0);
    }
    QFile::remove(ruta);
    return 0;
}

double Milisegundos(std::chrono::steady_clock::time_point desde) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - desde).count();
}

void Resumir(const char* que, std::vector<double> cocientes) {
    std::sort(cocientes.begin(), cocientes.end());
    const size_t m = cocientes.size() / 2;
    const double mediana = cocientes.size() % 2 ? cocientes[m] : (cocientes[m - 1] + cocientes[m]) / 2;
    std::printf("%s: median %.2f x, min %.2f x, max %.2f x\n", que, mediana, cocientes.front(), cocientes.back());
}

// K rounds, each timing what is measured right beside its reference, so that both see the same
// machine: a load of the file as generated beside GNU sort of its keys (sort's CPU through
// RUSAGE_CHILDREN), a save beside one write + fdatasync + rename of the same bytes, a scan that
// finds nothing beside memmem over the whole file.
int Rondas(int k, int n, bool variado) {
    QTemporaryDir dir;
    const std::vector<Entrada> entradas = variado ? EntradasVariadas(n) : EntradasSinteticas(n);
    const QString ruta = dir.filePath("IP_Data.dat");
    const QString guardado = dir.filePath("guardado.dat");
    const QString claves = dir.filePath("claves.txt");
    {
        QFile f(ruta);
        f.open(QIODevice::WriteOnly);
        f.write(variado ? FicheroVariado(n) : FicheroSintetico(n));
        QByteArray todo;
        for (const Entrada& e : entradas)
            todo += AnsiAUnicode(ConstruirClave(Orden::PorNombre, e)).toUtf8() + '\n';
        QFile c(claves);
        c.open(QIODevice::WriteOnly);
        c.write(todo);
    }
    const std::string orden = "LC_ALL=C.UTF-8 sort " + QFile::encodeName(claves).toStdString() + " >/dev/null";
    const QByteArray aguja = Normalizar("no-existe-en-la-lista");
    std::vector<double> carga, guardar, buscar;
    std::printf("%d rounds, %d entries (%s), times in ms\n", k, n, variado ? "varied" : "plain");
    for (int r = 1; r <= k; ++r) {
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        auto t = std::chrono::steady_clock::now();
        LeerFicheroDatos(lista, ruta);
        const double tCarga = Milisegundos(t);
        const double cpuAntes = SegundosDeHijos();
        t = std::chrono::steady_clock::now();
        if (std::system(orden.c_str()) != 0)
            return 1;
        const double tSort = Milisegundos(t);
        const double cpuSort = (SegundosDeHijos() - cpuAntes) * 1000;

        t = std::chrono::steady_clock::now();
        EscribirFicheroDatos(lista, tipos, guardado);
        const double tGuardar = Milisegundos(t);
        QFile g(guardado);
        g.open(QIODevice::ReadOnly);
        const QByteArray bytes = g.readAll();
        g.close();
        t = std::chrono::steady_clock::now();
        if (!EscribirDeUnGolpe(bytes, QFile::encodeName(dir.filePath("ref.dat"))))
            return 1;
        const double tEscribir = Milisegundos(t);

        int pos = 0;
        t = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(Escanear(lista, pos, aguja, ListaEntradas::ColServidor));
        const double tBuscar = Milisegundos(t);
        t = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(memmem(bytes.constData(), static_cast<size_t>(bytes.size()), aguja.constData(),
                                        static_cast<size_t>(aguja.size())));
        const double tMemmem = Milisegundos(t);

        carga.push_back(tCarga / tSort);
        guardar.push_back(tGuardar / tEscribir);
        buscar.push_back(tBuscar / tMemmem);
        std::printf("round %d: load %.0f / sort %.0f (sort CPU %.0f) = %.2f x; save %.0f / write %.0f = %.2f x; "
                    "scan %.1f / memmem %.1f = %.2f x\n",
                    r, tCarga, tSort, cpuSort, carga.back(), tGuardar, tEscribir, guardar.back(), tBuscar, tMemmem,
                    buscar.back());
    }
    Resumir("load / sort", carga);
    Resumir("save / write+fdatasync+rename", guardar);
    Resumir("scan / memmem", buscar);
    return 0;
}

// The memory of one load of the file in this fresh process, and after three reloads.
void Memoria(const QString& ruta, const char* como) {
    const long antes = KilosDe("VmRSS:");
    ListaTipos tipos;
    ListaEntradas lista(tipos);
    LeerFicheroDatos(lista, ruta);
    std::printf("%d entries, %d types (file %s): list %.0f MB resident, process %.0f MB, peak %.0f MB\n",
                lista.Cuenta(), tipos.Cuenta(), como, static_cast<double>(KilosDe("VmRSS:") - antes) / 1024.0,
                KilosDe("VmRSS:") / 1024.0, KilosDe("VmHWM:") / 1024.0);
    // As after three outside changes: each empties the list and loads the file again.
    for (int i = 0; i < 3; ++i) {
        lista.Vaciar();
        LeerFicheroDatos(lista, ruta);
        std::printf("after reload %d: process %.0f MB, peak %.0f MB\n", i + 1, KilosDe("VmRSS:") / 1024.0,
                    KilosDe("VmHWM:") / 1024.0);
    }
}

// What the window meets with the file's list, the document's own way, a timer ticking on this
// thread as the window's event loop would: for each header re-sort and each of three outside
// changes, the longest gap between two ticks (the window held), the time until done, and memory.
// Processor time this process has used, all its threads, in ms: the work beside the wall time, which
// on a shared machine counts the others' load too.
qint64 ProcesadorMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

int Documentado(const QString& fichero) {
    int argc = 1;
    char nombre[] = "bench_tolvena";
    char* argv[] = {nombre, nullptr};
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString ruta = dir.filePath("IP_Data.dat");
    if (!QFile::copy(fichero, ruta))
        return 1;
    QElapsedTimer reloj;
    reloj.start();
    Documento d(ruta);
    d.CargarDatos();
    const long base = KilosDe("VmRSS:");
    std::printf("%d entries, %d types: loaded in %lld ms, %.0f MB resident, peak %.0f MB\n", d.Lista().Cuenta(),
                d.Tipos().Cuenta(), static_cast<long long>(reloj.elapsed()), base / 1024.0, KilosDe("VmHWM:") / 1024.0);
    // The longest gap between ticks, until `hecho`; the peak is the one since it began.
    const auto medir = [&](const std::function<void()>& empezar, const std::function<bool()>& hecho) {
        PicoDesdeAhora();
        qint64 hueco = 0;
        qint64 anterior = 0;
        QTimer tic;
        tic.setInterval(1);
        QElapsedTimer t;
        QObject::connect(&tic, &QTimer::timeout, [&] {
            hueco = std::max(hueco, t.elapsed() - anterior);
            anterior = t.elapsed();
        });
        tic.start();
        t.start();
        const qint64 cpu = ProcesadorMs();
        empezar();
        hueco = std::max(hueco, t.elapsed() - anterior);
        anterior = t.elapsed();
        while (!hecho())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        hueco = std::max(hueco, t.elapsed() - anterior);
        const qint64 total = t.elapsed();
        const qint64 trabajo = ProcesadorMs() - cpu;
        // The list replaced is let go on a worker meanwhile: memory is read once that is done.
        QTimer::singleShot(500, &app, [] {});
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 600);
        QThread::msleep(300);
        return std::make_tuple(hueco, total, trabajo);
    };
    for (const Orden modo : {Orden::PorIP, Orden::PorTipo, Orden::PorNombre}) {
        const auto [hueco, total, trabajo] = medir([&] { d.Reordenar(modo); }, [&] { return !d.RecargaEnCurso(); });
        std::printf("re-sort by %s: window held %lld ms at most, done in %lld ms (%lld ms of processor); %.0f MB "
                    "resident, peak since it began %.0f MB\n",
                    modo == Orden::PorIP     ? "address"
                    : modo == Orden::PorTipo ? "type"
                                             : "name",
                    static_cast<long long>(hueco), static_cast<long long>(total), static_cast<long long>(trabajo),
                    KilosDe("VmRSS:") / 1024.0, KilosDe("VmHWM:") / 1024.0);
    }
    for (int r = 1; r <= 3; ++r) {
        QFile::remove(ruta + ".nuevo");
        QFile::copy(ruta, ruta + ".nuevo");
        {
            QFile f(ruta + ".nuevo");
            f.open(QIODevice::Append);
            f.write("zz-recarga-" + QByteArray::number(r) + ".ejemplo.es\r\n10.0.0." + QByteArray::number(r) +
                    "\r\nWeb\r\n");
        }
        std::rename(QFile::encodeName(ruta + ".nuevo").constData(), QFile::encodeName(ruta).constData());
        const int antes = d.Lista().Cuenta();
        const auto [hueco, total, trabajo] =
            medir([&] { d.RecargarSiCambiado(); }, [&] { return !d.RecargaEnCurso() && d.Lista().Cuenta() != antes; });
        std::printf("outside change %d: window held %lld ms at most, done in %lld ms (%lld ms of processor); %.0f MB "
                    "resident (%+.0f %%), peak since it began %.0f MB\n",
                    r, static_cast<long long>(hueco), static_cast<long long>(total), static_cast<long long>(trabajo),
                    KilosDe("VmRSS:") / 1024.0,
                    100.0 * static_cast<double>(KilosDe("VmRSS:") - base) / static_cast<double>(base),
                    KilosDe("VmHWM:") / 1024.0);
    }
    return 0;
}

bool grande = false;

void Tamanos(benchmark::internal::Benchmark* b, std::vector<int64_t> resto = {}) {
    std::vector<int64_t> ns = {1000, 10000, 100000};
    if (grande)
        ns.push_back(1000000);
    for (int64_t n : ns) {
        std::vector<int64_t> args = {n};
        args.insert(args.end(), resto.begin(), resto.end());
        b->Args(args);
    }
}

void Registrar() {
    const auto comun = [](benchmark::internal::Benchmark* b) {
        return b->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
    };
    auto* cargar = comun(benchmark::RegisterBenchmark("BM_Cargar", BM_Cargar));
    Tamanos(cargar, {0, 0});
    Tamanos(cargar, {0, 1});
    cargar->Args({100000, 1000, 0})->Args({100000, 100000, 0});
    auto* guardar = comun(benchmark::RegisterBenchmark("BM_Guardar", BM_Guardar));
    Tamanos(guardar, {0, 0});
    guardar->Args({100000, 1000, 0})->Args({100000, 100000, 0});
    Tamanos(comun(benchmark::RegisterBenchmark("BM_RefEscribir", BM_RefEscribir)));
    Tamanos(comun(benchmark::RegisterBenchmark("BM_RefOrdenar", BM_RefOrdenar)));
    Tamanos(comun(benchmark::RegisterBenchmark("BM_InsertarUna", BM_InsertarUna))->Unit(benchmark::kMicrosecond));
    Tamanos(comun(benchmark::RegisterBenchmark("BM_Anadir", BM_Anadir)));
    auto* buscar = comun(benchmark::RegisterBenchmark("BM_BuscarTodo", BM_BuscarTodo));
    Tamanos(buscar, {0});
    Tamanos(buscar, {1});
    Tamanos(comun(benchmark::RegisterBenchmark("BM_BuscarTrasReordenar", BM_BuscarTrasReordenar)));
    Tamanos(comun(benchmark::RegisterBenchmark("BM_RefBuscar", BM_RefBuscar)));
    Tamanos(comun(benchmark::RegisterBenchmark("BM_RefBuscarFichero", BM_RefBuscarFichero)));
    Tamanos(comun(benchmark::RegisterBenchmark("BM_Reordenar", BM_Reordenar)));
    Tamanos(comun(benchmark::RegisterBenchmark("BM_ReordenarEnVentana", BM_ReordenarEnVentana)));
    Tamanos(comun(benchmark::RegisterBenchmark("BM_PonerRecarga", BM_PonerRecarga)));
    Tamanos(comun(benchmark::RegisterBenchmark("BM_Importar", BM_Importar)));
}

} // namespace

// `bench_tolvena --generar N FILE` writes a data file of N entries for the start-up measurement;
// `--generar-ordenado N FILE` the same entries in list order; `--memoria N [ordenado]` prints the
// memory of one load in this fresh process, and after three reloads (`--memoria-de FILE` of that
// file); `--grande` adds the 1,000,000 column; `--rondas K N [variado]` times each against its
// reference round by round; `--generar-variado N FILE` writes the varied list; `--generar-forma FORM
// N FILE [ordenado]` one of the shapes of EntradasDeForma (tipos, tipos300, prefijos, realista), as
// generated or in list order; `--documento FILE` what the window meets with that file: re-sorts and
// outside changes, the window's longest hold and memory; `--generar-importacion csv|hosts N FILE` a
// list from elsewhere, and `--memoria-importacion csv|hosts N` the memory of importing it.
int main(int argc, char** argv) {
    MapearBloquesGrandesAparte();
    if (argc >= 4 && std::string(argv[1]) == "--rondas")
        return Rondas(std::atoi(argv[2]), std::atoi(argv[3]), argc > 4 && std::string(argv[4]) == "variado");
    if (argc == 4 && std::string(argv[1]) == "--generar-variado") {
        QFile f(QString::fromLocal8Bit(argv[3]));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(FicheroVariado(std::atoi(argv[2]))) >= 0
                   ? 0
                   : 1;
    }
    if (argc >= 5 && std::string(argv[1]) == "--generar-forma") {
        std::vector<Entrada> entradas = EntradasDeForma(argv[2], std::atoi(argv[3]));
        if (entradas.empty())
            return 1;
        const QString ruta = QString::fromLocal8Bit(argv[4]);
        if (argc > 5 && std::string(argv[5]) == "ordenado") {
            ListaTipos tipos;
            ListaEntradas lista(tipos);
            lista.InsertarVarias(std::move(entradas));
            EscribirFicheroDatos(lista, tipos, ruta);
            return 0;
        }
        QByteArray bytes;
        for (const Entrada& e : entradas)
            bytes += e.nombre + "\r\n" + e.ip + "\r\n" + e.tipo + "\r\n";
        QFile f(ruta);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() ? 0 : 1;
    }
    if (argc == 4 && std::string(argv[1]) == "--generar") {
        EscribirFichero(QString::fromLocal8Bit(argv[3]), std::atoi(argv[2]));
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "--generar-ordenado") {
        QFile::remove(QString::fromLocal8Bit(argv[3]));
        return QFile::copy(Fichero(std::atoi(argv[2]), 0, true), QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    }
    if (argc == 5 && std::string(argv[1]) == "--generar-importacion") {
        QFile f(QString::fromLocal8Bit(argv[4]));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                       f.write(ListaDeFuera(argv[2], std::atoi(argv[3]))) >= 0
                   ? 0
                   : 1;
    }
    if (argc == 4 && std::string(argv[1]) == "--memoria-importacion")
        return MemoriaImportacion(argv[0], argv[2], std::atoi(argv[3]));
    if (argc >= 3 && std::string(argv[1]) == "--memoria") {
        // The file is made by a child process, so its making leaves no trace in this one.
        const std::string hijo = std::string(argv[0]) + " --generar" + (argc > 3 ? "-ordenado " : " ") + argv[2] +
                                 " /tmp/tolvena_memoria_" + std::to_string(getpid()) + ".dat";
        if (std::system(hijo.c_str()) != 0)
            return 1;
        const QString ruta = QStringLiteral("/tmp/tolvena_memoria_%1.dat").arg(getpid());
        Memoria(ruta, argc > 3 ? "in list order" : "as generated");
        QFile::remove(ruta);
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--documento")
        return Documentado(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && std::string(argv[1]) == "--memoria-de") {
        Memoria(QString::fromLocal8Bit(argv[2]), argv[2]);
        return 0;
    }
    std::vector<char*> resto;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--grande")
            grande = true;
        else
            resto.push_back(argv[i]);
    }
    int cuenta = static_cast<int>(resto.size());
    Registrar();
    benchmark::Initialize(&cuenta, resto.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
