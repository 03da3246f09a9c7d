// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/DatosFichero.h"
#include "hostlist/FicheroTexto.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/ListaTipos.h"
#include "hostlist/Paralelo.h"
#include "hostlist/Registros.h"
#include "support/ApoyoPruebas.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

#include <pthread.h>

#include <atomic>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// While it lives the system refuses every new thread: each one asks for a stack larger than the
// address space. Root is refused too, which a process limit would not do.
class SinHilos {
public:
    SinHilos() {
        pthread_getattr_default_np(&anterior_);
        pthread_attr_t enorme;
        pthread_attr_init(&enorme);
        pthread_attr_setstacksize(&enorme, size_t{1} << 48);
        pthread_setattr_default_np(&enorme);
        pthread_attr_destroy(&enorme);
    }
    ~SinHilos() {
        pthread_setattr_default_np(&anterior_);
        pthread_attr_destroy(&anterior_);
    }
    SinHilos(const SinHilos&) = delete;
    SinHilos& operator=(const SinHilos&) = delete;

private:
    pthread_attr_t anterior_;
};

bool HiloRechazado() {
    try {
        std::thread([] {}).join();
        return false;
    } catch (const std::system_error&) {
        return true;
    }
}

// Big enough for every parallel phase: a file of several MiB read in parts, rows keyed and sorted
// in shares and merged, more rows than an emptying frees at once, thousands of new types keyed in
// shares; and not in list order.
std::vector<Entrada> Grande() {
    std::vector<Entrada> v;
    constexpr int N = 70000;
    for (int i = 0; i < N; ++i) {
        const int k = (i * 7919) % N;
        v.push_back({"servidor-" + QByteArray::number(k) + ".ejemplo.com",
                     "10." + QByteArray::number(k >> 16) + "." + QByteArray::number((k >> 8) & 255) + "." +
                         QByteArray::number(k & 255),
                     "tipo " + QByteArray::number(k % 5000)});
    }
    return v;
}

// What a load, a save, an emptying and a reload of that list leave.
struct Resultado {
    QByteArray guardado;
    QList<QByteArray> tipos;
    QList<QByteArray> recargados;
};

Resultado CargarGuardarRecargar() {
    DirectorioTemporal dir;
    EscribirBytes(QStringLiteral("IP_Data.dat"), Fichero(Grande()));
    ListaTipos tipos;
    ListaEntradas lista(tipos);
    LeerFicheroDatos(lista);
    EscribirFicheroDatos(lista, tipos);
    Resultado r{LeerBytes(QStringLiteral("IP_Data.dat")), Tipos(tipos), {}};
    lista.Vaciar();
    LeerFicheroDatos(lista);
    r.recargados = Nombres(lista);
    return r;
}

// Every index of [0, n) is handed out once, and the parts run on these threads only.
void Cubre(size_t n, size_t minimo, std::vector<std::thread::id> hilosPermitidos) {
    std::vector<std::atomic<int>> vistos(n);
    std::atomic<bool> ajeno{false};
    const size_t partes = EnParalelo(n, minimo, [&](size_t, size_t desde, size_t hasta) {
        if (!hilosPermitidos.empty() && std::find(hilosPermitidos.begin(), hilosPermitidos.end(),
                                                  std::this_thread::get_id()) == hilosPermitidos.end())
            ajeno = true;
        for (size_t i = desde; i < hasta; ++i)
            ++vistos[i];
    });
    QCOMPARE(partes, PartesParalelas(n, minimo));
    for (size_t i = 0; i < n; ++i)
        QCOMPARE(vistos[i].load(), 1);
    QVERIFY(!ajeno);
}

// The workers, once started, are kept for the process: a check that needs none started runs in a
// process of its own, this program again with that one function.
void EnProcesoNuevo(const QString& funcion) {
    QProcess hijo;
    hijo.setProcessChannelMode(QProcess::MergedChannels);
    hijo.start(QCoreApplication::applicationFilePath(), {funcion});
    QVERIFY(hijo.waitForFinished(60000));
    QVERIFY2(hijo.exitStatus() == QProcess::NormalExit && hijo.exitCode() == 0, hijo.readAll().constData());
}

} // namespace

class PruebaParalelo : public QObject {
    Q_OBJECT
private slots:
    // What the caller alone makes of a big list, before any worker has started.
    void initTestCase() {
        QCOMPARE(TrabajadoresEnMarcha(), size_t{0});
        const SinHilos sinHilos;
        sinHilos_ = CargarGuardarRecargar();
        QCOMPARE(TrabajadoresEnMarcha(), size_t{0});
    }

    // Small inputs take no thread at all: each phase runs on the caller.
    void pocoTrabajoSinHilos() {
        const size_t antes = TrabajadoresEnMarcha();
        Cubre(100, 8192, {std::this_thread::get_id()});
        LectorTexto lector = LectorTexto::DesdeBytes(LineasCRLF({"a", "1.1.1.1", "x", "b", "2.2.2.2", "y"}));
        QCOMPARE(LeerRegistros(lector, 1).size(), size_t{2});
        DirectorioTemporal dir;
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        lista.InsertarVarias({{"b", "2.2.2.2", "y"}, {"a", "1.1.1.1", "x"}});
        EscribirFicheroDatos(lista, tipos);
        lista.Vaciar();
        LeerFicheroDatos(lista);
        QCOMPARE(Nombres(lista), (QList<QByteArray>{"a", "b"}));
        QCOMPARE(TrabajadoresEnMarcha(), antes);
    }

    // A thread the system refuses costs time, never the work: the caller does every part itself.
    void hilosRechazados() {
        if (TrabajadoresEnMarcha() > 0)
            return EnProcesoNuevo(QStringLiteral("hilosRechazados"));
        const SinHilos sinHilos;
        QVERIFY(HiloRechazado());
        Cubre(100000, 1000, {std::this_thread::get_id()});
        bool hecho = false;
        Encargo encargo([&hecho] { hecho = true; });
        QVERIFY(hecho); // run at once, here
        encargo.Esperar();
        QCOMPARE(CargarGuardarRecargar().guardado, sinHilos_.guardado);
        QCOMPARE(TrabajadoresEnMarcha(), size_t{0});
    }

    // What a part throws comes out once every other part has run, with or without workers.
    void fallaUnaParte_data() {
        QTest::addColumn<bool>("rechazados");
        QTest::newRow("sin hilos") << true;
        QTest::newRow("con hilos") << false;
    }
    void fallaUnaParte() {
        QFETCH(bool, rechazados);
        std::unique_ptr<SinHilos> sinHilos(rechazados ? new SinHilos : nullptr);
        std::atomic<size_t> corridas{0};
        const size_t partes = PartesParalelas(8000, 1000);
        bool lanzado = false;
        try {
            EnParalelo(8000, 1000, [&](size_t h, size_t, size_t) {
                ++corridas;
                if (h == 0)
                    throw std::runtime_error("parte 0");
            });
        } catch (const std::runtime_error& e) {
            lanzado = QByteArray(e.what()) == "parte 0";
        }
        QVERIFY(lanzado);
        QCOMPARE(corridas.load(), partes);
    }

    // With workers the results are those of the caller alone.
    void conHilosLoMismo() {
        QVERIFY(!HiloRechazado());
        Cubre(100000, 1000, {});
        bool hecho = false;
        {
            Encargo encargo([&hecho] { hecho = true; });
        }
        QVERIFY(hecho); // its end waits for the task
        const Resultado conHilos = CargarGuardarRecargar();
        QCOMPARE(conHilos.guardado, sinHilos_.guardado);
        QCOMPARE(conHilos.tipos, sinHilos_.tipos);
        QCOMPARE(conHilos.recargados, sinHilos_.recargados);
        QCOMPARE(conHilos.recargados.size(), 70000);
        if (NucleosUtiles() > 1)
            QVERIFY(TrabajadoresEnMarcha() > 0);
    }

private:
    Resultado sinHilos_;
};

QTEST_GUILESS_MAIN(PruebaParalelo)
#include "tst_paralelo.moc"
