// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/CerrojoFichero.h"
#include "hostlist/ClaseCarpeta.h"
#include "support/ApoyoPruebas.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString Ruta = QStringLiteral(".IP_Data.dat.lock-red");

QByteArray Anfitrion() {
    char nombre[256] = {};
    gethostname(nombre, sizeof nombre - 1);
    return nombre;
}

QByteArray Arranque() {
    return LeerBytes(QStringLiteral("/proc/sys/kernel/random/boot_id")).trimmed();
}

// A process id that was in use and is not any more.
int PidTerminado() {
    const pid_t hijo = fork();
    if (hijo == 0)
        _exit(0);
    waitpid(hijo, nullptr, 0);
    return hijo;
}

QByteArray Dueno(const QByteArray& host, int pid, const QByteArray& arranque) {
    return "Tolvena\nhost=" + host + "\npid=" + QByteArray::number(pid) + "\nboot=" + arranque +
           "\ntime=2026-12-31T23:59:59.000Z\nlatido=0\n";
}

} // namespace

class PruebaCerrojoFichero : public QObject {
    Q_OBJECT
private slots:
    // The holder says who it is, and rewrites the file while it holds it; it goes when let go.
    void dueno() {
        DirectorioTemporal dir;
        CerrojoFichero c(Ruta);
        QCOMPARE(c.Intentar(), CerrojoFichero::Resultado::Tomado);
        const QByteArray antes = LeerBytes(Ruta);
        QVERIFY(antes.contains("\nhost=" + Anfitrion() + "\n"));
        QVERIFY(antes.contains("\npid=" + QByteArray::number(getpid()) + "\n"));
        QVERIFY(antes.contains("\nboot=" + Arranque() + "\n"));
        QVERIFY(antes.contains("\ntime=20"));
        QTRY_VERIFY_WITH_TIMEOUT(LeerBytes(Ruta) != antes, 3 * CerrojoFichero::RefrescoMs);
        CerrojoFichero otro(Ruta);
        QCOMPARE(otro.Intentar(), CerrojoFichero::Resultado::Ocupado);
        c.Soltar();
        QVERIFY(!QFile::exists(Ruta));
        QCOMPARE(otro.Intentar(), CerrojoFichero::Resultado::Tomado);
    }

    // A lock file whose owner is known to be gone is taken over at once, by one taker only, however
    // many try at the same moment.
    void unSoloTomador_data() {
        QTest::addColumn<bool>("otroArranque");
        QTest::newRow("no such process") << false;
        QTest::newRow("another boot") << true;
    }
    void unSoloTomador() {
        QFETCH(bool, otroArranque);
        DirectorioTemporal dir;
        constexpr int Tomadores = 8;
        for (int ronda = 0; ronda < 20; ++ronda) {
            EscribirBytes(Ruta, otroArranque ? Dueno(Anfitrion(), getpid(), "otro-arranque")
                                             : Dueno(Anfitrion(), PidTerminado(), Arranque()));
            std::vector<std::unique_ptr<CerrojoFichero>> cerrojos;
            std::vector<std::unique_ptr<QThread>> hilos;
            std::atomic<int> listos{0};
            std::atomic<int> tomados{0};
            for (int i = 0; i < Tomadores; ++i) {
                cerrojos.push_back(std::make_unique<CerrojoFichero>(Ruta));
                hilos.emplace_back(QThread::create([&, c = cerrojos.back().get()] {
                    ++listos;
                    while (listos.load() < Tomadores) {
                    }
                    if (c->Intentar() == CerrojoFichero::Resultado::Tomado)
                        ++tomados;
                }));
                hilos.back()->start();
            }
            for (auto& h : hilos)
                h->wait();
            QCOMPARE(tomados.load(), 1);
            QVERIFY(!QFile::exists(Ruta + QStringLiteral(".toma")));
        }
    }

    // One from another machine is taken over once it has not changed for CaducidadMs, as seen from
    // here; one its holder keeps rewriting never is.
    void caducidad() {
        DirectorioTemporal dir;
        EscribirBytes(Ruta, Dueno("otra-maquina", 1, "x"));
        const QString vivo = QStringLiteral(".vivo");
        CerrojoFichero dueno(vivo);
        QCOMPARE(dueno.Intentar(), CerrojoFichero::Resultado::Tomado);
        CerrojoFichero taker(Ruta);
        CerrojoFichero otro(vivo);
        QElapsedTimer reloj;
        reloj.start();
        while (taker.Intentar() != CerrojoFichero::Resultado::Tomado) {
            QVERIFY(reloj.elapsed() < CerrojoFichero::CaducidadMs + 2000);
            QCOMPARE(otro.Intentar(), CerrojoFichero::Resultado::Ocupado);
            QThread::msleep(250);
        }
        QVERIFY(reloj.elapsed() >= CerrojoFichero::CaducidadMs);
        QCOMPARE(otro.Intentar(), CerrojoFichero::Resultado::Ocupado);
    }

    // Taken over from a holder that stood still too long: letting go leaves the taker's file alone.
    void soltarDejaElAjeno() {
        DirectorioTemporal dir;
        CerrojoFichero c(Ruta);
        QCOMPARE(c.Intentar(), CerrojoFichero::Resultado::Tomado);
        const QByteArray ajeno = Dueno("otra-maquina", 7, "x");
        QVERIFY(QFile::remove(Ruta));
        EscribirBytes(Ruta, ajeno);
        c.Soltar();
        QCOMPARE(LeerBytes(Ruta), ajeno);
    }

    // Only a local filesystem spares the read; an unknown one (here /proc) neither spares it nor is
    // trusted to pass byte-range locks on.
    void claseDeCarpeta() {
        const ClaseCarpeta local = ClaseCarpeta::De(QDir::tempPath());
        QVERIFY2(local.firmaFiable && local.cerrojosCruzan, local.tipo.constData());
        const ClaseCarpeta proc = ClaseCarpeta::De(QStringLiteral("/proc"));
        QVERIFY(!proc.firmaFiable);
        QVERIFY(!proc.cerrojosCruzan);
    }
};

QTEST_GUILESS_MAIN(PruebaCerrojoFichero)
#include "tst_cerrojofichero.moc"
