// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/DatosFichero.h"
#include "hostlist/Documento.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/ListaTipos.h"
#include "support/ApoyoPruebas.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Two programs on one folder, each with its own document and descriptors, on threads of their own.
// Both load the list, meet at a barrier and give their command at the same moment.
using Mandato = std::function<void(Documento&)>;

// Reads the names from the file on disk through a fresh list, so the check sees what was saved and
// not what either document holds in memory. Being a set, it ignores the order of the entries, and
// a name stored twice would count once.
QSet<QByteArray> NombresDelFichero() {
    ListaTipos tipos;
    ListaEntradas lista(tipos);
    LeerFicheroDatos(lista);
    QSet<QByteArray> r;
    for (int i = 0; i < lista.Cuenta(); ++i)
        r.insert(lista.EntradaEn(i).nombre);
    return r;
}

// Runs the two commands once; what each threw, if anything, in `fallos`.
void AlMismoTiempo(const Mandato& a, const Mandato& b, int& fallos) {
    std::atomic<int> listos{0};
    std::atomic<int> fallidos{0};
    const auto programa = [&](const Mandato& orden) {
        return QThread::create([&] {
            // The document is created and loaded in the thread that uses it, so the two programs
            // share nothing but the folder.
            Documento d;
            d.CargarDatos();
            ++listos;
            // Neither command starts until both documents are loaded. Each program thus begins
            // with a list that lacks the other's change, which is the case where the later save
            // could undo the earlier one.
            while (listos.load() < 2) {
            }
            try {
                orden(d);
            } catch (const std::exception&) {
                ++fallidos;
            }
        });
    };
    std::unique_ptr<QThread> uno(programa(a));
    std::unique_ptr<QThread> otro(programa(b));
    uno->start();
    otro->start();
    // Both waits must come before `fallidos` is read and before this function returns: the threads
    // hold references to its locals and to the commands, and a QThread must not be destroyed while
    // it runs.
    uno->wait();
    otro->wait();
    fallos += fallidos;
}

} // namespace

class PruebaTransacciones : public QObject {
    Q_OBJECT
private slots:
    // Every effect of both reaches the file, in every trial: no add is lost, no removal undone.
    void dosProgramasALaVez_data() {
        QTest::addColumn<QList<QByteArray>>("quitan"); // what each removes, empty for an add
        QTest::addColumn<QList<QByteArray>>("anaden");
        QTest::newRow("añadir y añadir") << QList<QByteArray>{"", ""} << QList<QByteArray>{"nuevo-a", "nuevo-b"};
        QTest::newRow("añadir y quitar") << QList<QByteArray>{"", "srv1"} << QList<QByteArray>{"nuevo-a", ""};
        QTest::newRow("quitar y quitar") << QList<QByteArray>{"srv1", "srv2"} << QList<QByteArray>{"", ""};
    }
    void dosProgramasALaVez() {
        QFETCH(QList<QByteArray>, quitan);
        QFETCH(QList<QByteArray>, anaden);
        // How the two threads interleave varies from run to run, so one trial could pass by luck.
        constexpr int Pruebas = 50;
        DirectorioTemporal dir;
        // Command i adds `anaden[i]` if it is not empty and otherwise removes `quitan[i]`. The
        // name is copied into the command, which therefore does not depend on the lists.
        const auto orden = [&](int i) -> Mandato {
            if (!anaden[i].isEmpty())
                return [n = anaden[i]](Documento& d) { d.Anadir({n, "10.0.1.1", "Web"}); };
            return [n = quitan[i]](Documento& d) { d.Quitar(n); };
        };
        // The result must be the same whichever command goes first. For "añadir y quitar" the set
        // ends as srv0, srv2, srv3 and nuevo-a.
        QSet<QByteArray> esperados{"srv0", "srv1", "srv2", "srv3"};
        for (int i = 0; i < 2; ++i) {
            esperados.remove(quitan[i]);
            if (!anaden[i].isEmpty())
                esperados.insert(anaden[i]);
        }
        int perdidas = 0;
        int fallos = 0;
        for (int prueba = 0; prueba < Pruebas; ++prueba) {
            // Each trial starts again from the same four entries. std::rename puts the new file
            // over the previous trial's in one step, where QFile::rename would refuse an existing
            // target.
            EscribirBytes("nuevo.tmp", Fichero({{"srv0", "10.0.0.1", "Web"},
                                                {"srv1", "10.0.0.2", "Web"},
                                                {"srv2", "10.0.0.3", "Web"},
                                                {"srv3", "10.0.0.4", "Web"}}));
            QVERIFY(std::rename("nuevo.tmp", "IP_Data.dat") == 0);
            AlMismoTiempo(orden(0), orden(1), fallos);
            if (NombresDelFichero() != esperados)
                ++perdidas;
        }
        // Checked after the loop, so a failure reports how many commands threw or how many trials
        // of the 50 ended with the wrong names.
        QCOMPARE(fallos, 0);
        QCOMPARE(perdidas, 0);
    }

    // A transaction removes what interrupted saves left beside the list a minute ago or more, and
    // nothing else, whatever its name looks like.
    void restosDeGuardado() {
        DirectorioTemporal dir;
        EscribirBytes("IP_Data.dat", Fichero({{"srv0", "10.0.0.1", "Web"}}));
        struct Caso {
            const char* nombre;
            int edadS;
            bool quitado;
        };
        // The ages stand clear of the one-minute limit: 61 s can only grow while the test runs,
        // and 30 s leaves half a minute to spare. In base 36, 1z141z3 is 4294967295, the largest
        // 32-bit number, and 1z141z4 is one more.
        const Caso casos[] = {
            {".IP_Data.dat.1x2y3z", 61, true},    {".IP_Data.dat.0", 3600, true},
            {".IP_Data.dat.1z141z3", 61, true},   {".IP_Data.dat.1x2y3z4", 30, false}, // still being written, maybe
            {".IP_Data.dat.1z141z4", 61, false},                                       // past the largest 32-bit number
            {".IP_Data.dat.12345678", 61, false}, {".IP_Data.dat.ABC123", 61, false},
            {".IP_Data.dat.lock", 61, false},     {".IP_Data.dat.lock-red", 61, false},
            {".IP_Data.dat.", 61, false},         {"IP_Data.dat.1x2y3z", 61, false},
            {".otra.dat.1x2y3z", 61, false},      {".IP_Data.dat.a.b", 61, false},
        };
        const qint64 ahora = QDateTime::currentSecsSinceEpoch();
        for (const Caso& c : casos) {
            EscribirBytes(c.nombre, "x");
            QFile f(c.nombre);
            // setFileTime needs an open file. The time is set after the byte is written, since
            // writing would make the file new again.
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::fromSecsSinceEpoch(ahora - c.edadS), QFileDevice::FileModificationTime));
        }
        // The name and the age of an hour would both fit a leftover, so only its being a directory
        // keeps it.
        QVERIFY(QDir().mkdir(".IP_Data.dat.d1r"));
        const QByteArray viejo = QFile::encodeName(".IP_Data.dat.d1r");
        // The first element is the access time and the second the modification time. utimensat
        // works by path, so it can date a directory, which QFile cannot open.
        const timespec tiempos[2] = {{ahora - 3600, 0}, {ahora - 3600, 0}};
        QVERIFY(utimensat(AT_FDCWD, viejo.constData(), tiempos, 0) == 0);

        Documento d;
        d.CargarDatos();
        d.Anadir({"srv1", "10.0.0.2", "Web"});
        // Existence must be the opposite of `quitado`; the message names the file that broke the
        // rule.
        for (const Caso& c : casos)
            QVERIFY2(QFile::exists(c.nombre) != c.quitado, c.nombre);
        QVERIFY(QFileInfo(".IP_Data.dat.d1r").isDir());
    }
};

QTEST_GUILESS_MAIN(PruebaTransacciones)
#include "tst_transacciones.moc"
