// SPDX-License-Identifier: GPL-3.0-or-later
// What setting changed addresses in bold and summing up a sweep cost: a sweep of N entries with the timer's
// pace taken out (the next tick once the one before and all it set going are done) and numeric names,
// which resolve at once, so what is left is the sweep's own bookkeeping: the work file, putting every
// entry back into the list under a view, the final save. Each case runs with and without the bold and
// the summary, in turn. With "vista" the view is shown, laid out as the main window's list, so each
// entry's repaint is counted too: the bold cells, and the IPv6 addresses the cells cut.
// Usage: bench_destacados [N] [repetitions] [vista]
#include "app/CambiosDestacados.h"
#include "app/ColumnasLista.h"
#include "app/ResumenComprobacion.h"
#include "checkall/MotorBarrido.h"
#include "checkall/TfrmComprobarTodos.h"
#include "hostlist/AnfitrionBarrido.h"
#include "hostlist/BloquesAparte.h"
#include "hostlist/DatosFichero.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/ListaTipos.h"
#include "platform/FuenteVentana.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The list's view, counting its paints and the time spent in them.
class VistaContada : public QTableView {
public:
    using QTableView::initViewItemOption;
    int pinturas = 0;
    qint64 nsPintando = 0;

protected:
    void paintEvent(QPaintEvent* evento) override {
        QElapsedTimer reloj;
        reloj.start();
        QTableView::paintEvent(evento);
        nsPintando += reloj.nsecsElapsed();
        ++pinturas;
    }
};

class Anfitrion : public AnfitrionBarrido {
public:
    explicit Anfitrion(bool destacar) : destacar_(destacar) {
        RotularColumnas(lista);
        vista.setModel(&lista);
        destacados = new CambiosDestacados(lista, &vista);
        // As the main window lays out its list: twelve rows of 17 pixels under a header as high,
        // its column widths, and the "Tipo" width following the count.
        vista.setFont(FuenteVentana());
        vista.horizontalHeader()->setFont(FuenteVentana());
        vista.resize(401, 225);
        vista.verticalHeader()->hide();
        vista.verticalHeader()->setMinimumSectionSize(0);
        vista.verticalHeader()->setDefaultSectionSize(17);
        vista.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        vista.horizontalHeader()->setFixedHeight(17);
        vista.horizontalHeader()->setMinimumSectionSize(0);
        vista.horizontalHeader()->setStretchLastSection(false);
        vista.setShowGrid(true);
        vista.setWordWrap(false);
        vista.setSelectionBehavior(QAbstractItemView::SelectRows);
        vista.setSelectionMode(QAbstractItemView::SingleSelection);
        const int anchos[ListaEntradas::NumColumnas] = {0, 100, 190, AnchoColumnaTipo(0)};
        for (int c = 0; c < ListaEntradas::NumColumnas; ++c)
            vista.setColumnWidth(c, anchos[c]);
        QObject::connect(&lista, &ListaEntradas::FilasAnadidas, &vista, [this](int cuenta) {
            vista.setColumnWidth(ListaEntradas::ColTipo, AnchoColumnaTipo(cuenta));
        });
    }
    QString Ruta() const override { return NombreFicheroDatos; }
    void InsertarEntrada(const QByteArray& nombre, const QByteArray& ip, const QByteArray& tipo) override {
        lista.InsertarEntrada(nombre, ip, tipo);
    }
    void InsertarVarias(std::vector<Entrada> entradas) override { lista.InsertarVarias(std::move(entradas)); }
    void GuardarDatos() override { EscribirFicheroDatos(lista, tipos); }
    void VaciarLista() override { lista.Vaciar(); }
    void RecargarLista() override {
        lista.Vaciar();
        LeerFicheroDatos(lista);
    }
    // As the main window does on what the sweep says.
    void Destacar(const QByteArray& nombre, const QByteArray& antes, const QByteArray& ahora) {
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
    VistaContada vista;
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

// The i-th IPv6 address as the lookup writes it, 39 characters: no group is zero, so none is left out,
// and no address cell is wide enough for it. `sexto` tells the before from the after.
QByteArray DireccionV6(int i, int sexto) {
    return "2001:db8:aaaa:bbbb:cccc:" + QByteArray::number(sexto, 16) + ':' +
           QByteArray::number(0x8000 | (i >> 15), 16) + ':' + QByteArray::number(0x8000 | (i & 0x7FFF), 16);
}

struct Caso {
    const char* nombre;
    bool cambian; // each entry had another address before
    bool ipv6;    // names and addresses IPv6, cut in their cells
};

struct Medida {
    double ms = 0;         // the whole sweep, CPU
    double msDestacar = 0; // of which in the bold and the summary, wall clock
    double msPintando = 0; // inside the view's paints, wall clock
    int pinturas = 0;
    int cambios = 0;
    int destacadas = 0;
    // The rows shown at the end, and their address cells as the view draws them.
    int filasVistas = 0;
    int celdasEnNegrita = 0;
    int celdasCortadas = 0;
};

// Handles what is pending until nothing is: the view's layout and its repaint after an entry, as
// they come between two ticks at the real pace.
void HastaQuieto() {
    QAbstractEventDispatcher* despachador = QAbstractEventDispatcher::instance();
    for (int i = 0; i < 1000 && despachador->processEvents(QEventLoop::AllEvents); ++i) {
    }
}

void MirarFilasVistas(Anfitrion& anfitrion, Medida& m) {
    VistaContada& vista = anfitrion.vista;
    const int primera = vista.rowAt(0);
    if (primera < 0)
        return;
    int ultima = vista.rowAt(vista.viewport()->height() - 1);
    if (ultima < 0)
        ultima = anfitrion.lista.Cuenta() - 1;
    for (int fila = primera; fila <= ultima; ++fila) {
        const QModelIndex indice = anfitrion.lista.index(fila, ListaEntradas::ColIP);
        QStyleOptionViewItem opcion;
        vista.initViewItemOption(&opcion);
        opcion.rect = vista.visualRect(indice);
        anfitrion.destacados->initStyleOption(&opcion, indice);
        ++m.filasVistas;
        m.celdasEnNegrita += opcion.font.bold();
        m.celdasCortadas += opcion.text != indice.data().toString();
    }
}

Medida Barrido(int n, const Caso& caso, bool destacar, bool mostrar, QWidget& dueno) {
    Anfitrion anfitrion(destacar);
    std::vector<Entrada> entradas;
    for (int i = 0; i < n; ++i) {
        if (caso.ipv6)
            entradas.push_back({DireccionV6(i, 0xdddd), DireccionV6(i, caso.cambian ? 0xeeee : 0xdddd), "Prueba"});
        else
            entradas.push_back({Direccion(i, 10), Direccion(i, caso.cambian ? 11 : 10), "Prueba"});
    }
    anfitrion.lista.InsertarVarias(std::move(entradas));
    anfitrion.GuardarDatos();
    if (mostrar) {
        anfitrion.vista.show();
        const QDeadlineTimer limite(10000);
        while (!anfitrion.vista.windowHandle()->isExposed() && !limite.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        HastaQuieto();
    }
    anfitrion.vista.pinturas = 0;
    anfitrion.vista.nsPintando = 0;

    const double cpu0 = MsDeCpu();
    QPointer<TfrmComprobarTodos> ventana = new TfrmComprobarTodos(&dueno, anfitrion);
    QObject::connect(&ventana->Motor(), &MotorBarrido::EntradaComprobada,
                     [&anfitrion](const QByteArray& nombre, const QByteArray& antes, const QByteArray& ahora) {
                         anfitrion.Destacar(nombre, antes, ahora);
                     });
    QObject::connect(&ventana->Motor(), &MotorBarrido::Terminado,
                     [&anfitrion](const ResultadoBarrido& r) { anfitrion.BarridoTerminado(r); });
    ventana->IniciarComprobacion();
    // One tick at a time, each once the one before has been painted.
    QPointer<QTimer> tic = ventana ? ventana->Timer : nullptr;
    if (tic) {
        tic->setSingleShot(true);
        tic->start(0);
    }
    while (!anfitrion.terminado) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (tic && !tic->isActive() && !anfitrion.terminado) {
            HastaQuieto();
            if (tic && !anfitrion.terminado)
                tic->start(0);
        }
    }
    HastaQuieto();
    Medida m;
    m.ms = MsDeCpu() - cpu0;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m.msDestacar = anfitrion.nsDestacar / 1e6;
    m.msPintando = anfitrion.vista.nsPintando / 1e6;
    m.pinturas = anfitrion.vista.pinturas;
    m.cambios = anfitrion.cambios;
    m.destacadas = anfitrion.destacados->Cuenta();
    if (mostrar)
        MirarFilasVistas(anfitrion, m);
    return m;
}

double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    MapearBloquesGrandesAparte();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int repeticiones = argc > 2 ? std::atoi(argv[2]) : 5;
    const bool mostrar = argc > 3 && std::strcmp(argv[3], "vista") == 0;
    if (n < 1 || n > (1 << 24) || repeticiones < 1 || (argc > 3 && !mostrar) || argc > 4) {
        std::fprintf(stderr, "usage: bench_destacados [N] [repetitions] [vista]\n");
        return 2;
    }
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QWidget dueno;

    std::printf("sweep bookkeeping, %d entries, view %s (%s), CPU ms, median of %d runs\n", n,
                mostrar ? "shown" : "hidden", qPrintable(QGuiApplication::platformName()), repeticiones);
    bool pintaTodo = true;
    const Caso casos[] = {{"nothing changes", false, false},
                          {"every address changes", true, false},
                          {"every IPv6 address changes", true, true}};
    for (const Caso& caso : casos) {
        // Runs with and without alternate, so a change of the machine's pace falls on both.
        std::vector<double> tiempos[2], enDestacar, pintando[2];
        Medida ultima[2];
        for (int r = 0; r < repeticiones; ++r)
            for (const bool destacar : {false, true}) {
                const Medida m = Barrido(n, caso, destacar, mostrar, dueno);
                ultima[destacar] = m;
                tiempos[destacar].push_back(m.ms);
                pintando[destacar].push_back(m.msPintando);
                if (destacar)
                    enDestacar.push_back(m.msDestacar);
                // Every entry repainted the view at least once.
                if (mostrar && m.pinturas < n)
                    pintaTodo = false;
            }
        for (const bool destacar : {false, true}) {
            const Medida& m = ultima[destacar];
            const std::vector<double>& t = tiempos[destacar];
            std::printf("  %-27s %-15s %9.1f ms  (min %.1f, max %.1f; %.1f us an entry; %d changed, %d in bold)\n",
                        caso.nombre, destacar ? "bold + summary" : "without", Mediana(t),
                        *std::min_element(t.begin(), t.end()), *std::max_element(t.begin(), t.end()),
                        1e3 * Mediana(t) / n, m.cambios, m.destacadas);
            if (mostrar)
                std::printf(
                    "    painted %d times, %.1f ms (%.1f us a paint); at the end %d rows shown, %d addresses in "
                    "bold, %d cut\n",
                    m.pinturas, Mediana(pintando[destacar]), 1e3 * Mediana(pintando[destacar]) / m.pinturas,
                    m.filasVistas, m.celdasEnNegrita, m.celdasCortadas);
        }
        std::printf("  difference of the medians: %+.1f %%; inside the bold and the summary: %.1f ms (%.2f %% of the "
                    "sweep)\n",
                    100.0 * (Mediana(tiempos[1]) - Mediana(tiempos[0])) / Mediana(tiempos[0]), Mediana(enDestacar),
                    100.0 * Mediana(enDestacar) / Mediana(tiempos[1]));
    }
    if (!pintaTodo) {
        std::fprintf(stderr, "the view was not repainted after every entry\n");
        return 1;
    }
    return 0;
}
