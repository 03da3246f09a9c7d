// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/InstanciaUnica.h"
#include "support/ApoyoPruebas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// One list, one writer: the built program started as a child while this test, or another child,
// holds a folder.
class PruebaInstanciaUnica : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void segundaEnLaMismaCarpeta_data();
    void segundaEnLaMismaCarpeta();
    void otraCarpetaEsIndependiente();
    void cerrojoDeUnaMatadaNoImpide();
    void dosALaVez();
    void seLeDaElTokenDeActivacion();
    void carpetaRenombrada();
    void montajeEnlazadoEsLaMismaCarpeta();
    void runtimeDeSoloLectura();
    void nombreQueNoEsUtf8();

private:
    std::unique_ptr<QProcess> Arrancar(const QStringList& argumentos, const QString& desde,
                                       const QProcessEnvironment& extra = {}) const;
    // Mounts `origen` over `destino` (read-only when asked); false where this test may not mount.
    static bool Montar(const QString& origen, const QString& destino, bool soloLectura = false);
    // Waits for the child to end; its exit code, or -1 when it crashed or still runs.
    static int Estado(QProcess& p, int ms = 20000);

    QTemporaryDir runtime_;
    QTemporaryDir raiz_;
};

void PruebaInstanciaUnica::initTestCase() {
    QVERIFY(runtime_.isValid() && raiz_.isValid());
    QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // This process and its children share one runtime folder, private to the test.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
    for (const char* c : {"a", "b", "c", "d"})
        QVERIFY(QDir(raiz_.path()).mkdir(QLatin1String(c)));
    QVERIFY(QFile::link(raiz_.filePath(QStringLiteral("a")), raiz_.filePath(QStringLiteral("enlace-a"))));
}

std::unique_ptr<QProcess> PruebaInstanciaUnica::Arrancar(const QStringList& argumentos, const QString& desde,
                                                         const QProcessEnvironment& extra) const {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    entorno.insert(extra);
    p->setProcessEnvironment(entorno);
    p->setWorkingDirectory(desde);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QStringLiteral(TOLVENA_EXE), argumentos);
    return p;
}

int PruebaInstanciaUnica::Estado(QProcess& p, int ms) {
    // The event loop runs meanwhile, so a lock holder in this process answers.
    if (p.state() != QProcess::NotRunning && !QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, ms))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// However the folder is named, a second start there calls the window that holds it to the front and
// ends at once with status 0, leaving the folder as it was.
void PruebaInstanciaUnica::segundaEnLaMismaCarpeta_data() {
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<QString>("desde");
    QTest::newRow("la misma ruta") << QStringList{raiz_.filePath(QStringLiteral("a"))} << raiz_.path();
    QTest::newRow("por un enlace") << QStringList{QStringLiteral("enlace-a")} << raiz_.path();
    QTest::newRow("arrancada en ella") << QStringList() << raiz_.filePath(QStringLiteral("a"));
    QTest::newRow("ruta con ..") << QStringList{QStringLiteral("../a/")} << raiz_.filePath(QStringLiteral("b"));
}

void PruebaInstanciaUnica::segundaEnLaMismaCarpeta() {
    QFETCH(QStringList, argumentos);
    QFETCH(QString, desde);
    const QString a = QDir(raiz_.filePath(QStringLiteral("a"))).canonicalPath();
    const QByteArray datos = LineasCRLF({"localhost", "127.0.0.1", "Web"});
    EscribirBytes(a + QStringLiteral("/IP_Data.dat"), datos);
    const QDateTime cambiado = QFileInfo(a + QStringLiteral("/IP_Data.dat")).lastModified();

    InstanciaUnica primera(a);
    QCOMPARE(primera.Adquirir(), InstanciaUnica::Resultado::Primera);
    QSignalSpy llamadas(&primera, &InstanciaUnica::Llamada);
    const auto segunda = Arrancar(argumentos, desde);
    QCOMPARE(Estado(*segunda), 0);
    QCOMPARE(llamadas.count(), 1);
    QCOMPARE(QDir(a).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"IP_Data.dat"});
    QCOMPARE(LeerBytes(a + QStringLiteral("/IP_Data.dat")), datos);
    QCOMPARE(QFileInfo(a + QStringLiteral("/IP_Data.dat")).lastModified(), cambiado);
}

void PruebaInstanciaUnica::otraCarpetaEsIndependiente() {
    InstanciaUnica primera(QDir(raiz_.filePath(QStringLiteral("a"))).canonicalPath());
    QCOMPARE(primera.Adquirir(), InstanciaUnica::Resultado::Primera);
    QSignalSpy llamadas(&primera, &InstanciaUnica::Llamada);
    const QString b = raiz_.filePath(QStringLiteral("b"));
    const auto otra = Arrancar({b}, raiz_.path());
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(b + QStringLiteral("/IP_Data.dat")); }, 20000));
    QCOMPARE(otra->state(), QProcess::Running);
    otra->kill();
    otra->waitForFinished();
    QCOMPARE(llamadas.count(), 0);
}

// A program killed outright leaves its lock file and its socket behind; the next start takes the
// folder all the same, and a start after that finds the new holder.
void PruebaInstanciaUnica::cerrojoDeUnaMatadaNoImpide() {
    const QString c = QDir(raiz_.filePath(QStringLiteral("c"))).canonicalPath();
    const QString cerrojo = InstanciaUnica(c).RutaCerrojo();
    const auto matada = Arrancar({c}, raiz_.path());
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(c + QStringLiteral("/IP_Data.dat")); }, 20000));
    matada->kill(); // SIGKILL: nothing of the program runs after it
    QCOMPARE(Estado(*matada), -1);
    QVERIFY(QFile::exists(cerrojo));
    QFile::remove(c + QStringLiteral("/IP_Data.dat"));

    const auto siguiente = Arrancar({c}, raiz_.path());
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(c + QStringLiteral("/IP_Data.dat")); }, 20000));
    QCOMPARE(siguiente->state(), QProcess::Running);
    const auto tercera = Arrancar({c}, raiz_.path());
    QCOMPARE(Estado(*tercera), 0);
    QCOMPARE(siguiente->state(), QProcess::Running);
    siguiente->kill();
    siguiente->waitForFinished();
}

// Two starts at the same moment: one window, one status 0.
void PruebaInstanciaUnica::dosALaVez() {
    const QString d = raiz_.filePath(QStringLiteral("d"));
    const auto uno = Arrancar({d}, raiz_.path());
    const auto dos = Arrancar({d}, raiz_.path());
    QVERIFY(QTest::qWaitFor(
        [&] { return uno->state() == QProcess::NotRunning || dos->state() == QProcess::NotRunning; }, 20000));
    QProcess& acabada = uno->state() == QProcess::NotRunning ? *uno : *dos;
    QProcess& sigue = &acabada == uno.get() ? *dos : *uno;
    QCOMPARE(Estado(acabada), 0);
    QTest::qWait(300);
    QCOMPARE(sigue.state(), QProcess::Running);
    sigue.kill();
    sigue.waitForFinished();
}

bool PruebaInstanciaUnica::Montar(const QString& origen, const QString& destino, bool soloLectura) {
    const QByteArray o = QFile::encodeName(origen), d = QFile::encodeName(destino);
    if (::mount(o.constData(), d.constData(), nullptr, MS_BIND, nullptr) != 0)
        return false;
    if (soloLectura && ::mount(nullptr, d.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        ::umount2(d.constData(), MNT_DETACH);
        return false;
    }
    return true;
}

// The launcher's activation token of a later start reaches the first, which needs it to take the
// focus on Wayland.
void PruebaInstanciaUnica::seLeDaElTokenDeActivacion() {
    const QString a = QDir(raiz_.filePath(QStringLiteral("a"))).canonicalPath();
    InstanciaUnica primera(a);
    QCOMPARE(primera.Adquirir(), InstanciaUnica::Resultado::Primera);
    QSignalSpy llamadas(&primera, &InstanciaUnica::Llamada);
    QProcessEnvironment tokens;
    tokens.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QString::fromUtf8("sway/1 ñ%x"));
    tokens.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("gtk-launch-1_TIME42"));
    const auto conTokens = Arrancar({a}, raiz_.path(), tokens);
    QCOMPARE(Estado(*conTokens), 0);
    QProcessEnvironment sinTokens;
    sinTokens.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QString());
    sinTokens.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QString());
    const auto sinNada = Arrancar({a}, raiz_.path(), sinTokens);
    QCOMPARE(Estado(*sinNada), 0);
    QCOMPARE(llamadas.count(), 2);
    QCOMPARE(llamadas.at(0).at(0).toByteArray(), QByteArray("sway/1 ñ%x"));
    QCOMPARE(llamadas.at(0).at(1).toByteArray(), QByteArray("gtk-launch-1_TIME42"));
    QCOMPARE(llamadas.at(1).at(0).toByteArray(), QByteArray());
    QCOMPARE(llamadas.at(1).at(1).toByteArray(), QByteArray());
}

// A folder renamed under its window keeps that window; a new folder made at the old path is
// another folder, with a window of its own.
void PruebaInstanciaUnica::carpetaRenombrada() {
    QTemporaryDir base;
    const QString vieja = base.filePath(QStringLiteral("lista")), nueva = base.filePath(QStringLiteral("renombrada"));
    QVERIFY(QDir().mkdir(vieja));
    InstanciaUnica primera(vieja);
    QCOMPARE(primera.Adquirir(), InstanciaUnica::Resultado::Primera);
    QSignalSpy llamadas(&primera, &InstanciaUnica::Llamada);
    QVERIFY(QDir().rename(vieja, nueva));
    QVERIFY(QDir().mkdir(vieja));

    const auto enLaRenombrada = Arrancar({nueva}, base.path());
    QCOMPARE(Estado(*enLaRenombrada), 0);
    QCOMPARE(llamadas.count(), 1);
    const auto enLaNueva = Arrancar({vieja}, base.path());
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(vieja + QStringLiteral("/IP_Data.dat")); }, 20000));
    QCOMPARE(enLaNueva->state(), QProcess::Running);
    enLaNueva->kill();
    enLaNueva->waitForFinished();
    QCOMPARE(llamadas.count(), 1);
    QVERIFY(!QFile::exists(nueva + QStringLiteral("/IP_Data.dat")));
}

// A bind mount shows the same folder at another path: one window for both.
void PruebaInstanciaUnica::montajeEnlazadoEsLaMismaCarpeta() {
    QTemporaryDir base;
    const QString real = base.filePath(QStringLiteral("real")), montada = base.filePath(QStringLiteral("montada"));
    QVERIFY(QDir().mkdir(real) && QDir().mkdir(montada));
    if (!Montar(real, montada))
        QSKIP("this test may not mount");
    InstanciaUnica primera(real);
    const InstanciaUnica::Resultado r = primera.Adquirir();
    QSignalSpy llamadas(&primera, &InstanciaUnica::Llamada);
    const auto segunda = Arrancar({montada}, base.path());
    const int estado = Estado(*segunda);
    ::umount2(QFile::encodeName(montada).constData(), MNT_DETACH);
    QCOMPARE(r, InstanciaUnica::Resultado::Primera);
    QCOMPARE(estado, 0);
    QCOMPARE(llamadas.count(), 1);
    QCOMPARE(QDir(real).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// A runtime folder that may not be written sends the lock to Qt's fallback runtime folder, where a
// second start finds it: never two windows on one list.
void PruebaInstanciaUnica::runtimeDeSoloLectura() {
    QTemporaryDir base;
    const QString runtime = base.filePath(QStringLiteral("runtime")), tmp = base.filePath(QStringLiteral("tmp"));
    const QString lista = base.filePath(QStringLiteral("lista"));
    QVERIFY(QDir().mkdir(runtime) && QDir().mkdir(tmp) && QDir().mkdir(lista));
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    if (!Montar(runtime, runtime, true))
        QSKIP("this test may not mount");
    const QByteArray antesRuntime = qgetenv("XDG_RUNTIME_DIR"), antesTmp = qgetenv("TMPDIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qputenv("TMPDIR", QFile::encodeName(tmp));
    int estado = -1;
    int llamadas = 0;
    QString cerrojo, reserva;
    {
        reserva = InstanciaUnica::RuntimeDeReserva();
        InstanciaUnica primera(lista);
        const InstanciaUnica::Resultado r = primera.Adquirir();
        cerrojo = primera.RutaCerrojo();
        QSignalSpy espia(&primera, &InstanciaUnica::Llamada);
        if (r == InstanciaUnica::Resultado::Primera) {
            const auto segunda = Arrancar({lista}, base.path());
            estado = Estado(*segunda);
        }
        llamadas = espia.count();
    }
    qputenv("XDG_RUNTIME_DIR", antesRuntime);
    qputenv("TMPDIR", antesTmp);
    ::umount2(QFile::encodeName(runtime).constData(), MNT_DETACH);
    QVERIFY2(reserva.startsWith(tmp + QStringLiteral("/runtime-")), qPrintable(reserva));
    QCOMPARE(QFileInfo(cerrojo).absolutePath(), reserva);
    QCOMPARE(estado, 0);
    QCOMPARE(llamadas, 1);
}

// A folder is entered by the bytes it is given as, whatever they are: the start takes that folder and
// makes its list there, and a later start there finds it taken.
void PruebaInstanciaUnica::nombreQueNoEsUtf8() {
    QTemporaryDir base;
    QVERIFY(QDir(base.path()).mkdir(QStringLiteral("runtime")));
    QVERIFY(QFile::setPermissions(base.filePath(QStringLiteral("runtime")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray nombre = QFile::encodeName(base.path()) + "/lista-caf\xe9";
    QVERIFY(::mkdir(nombre.constData(), 0700) == 0);
    // A shell passes the bytes on: QProcess would encode its arguments as UTF-8.
    const auto conBytes = [&] {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        entorno.insert(QStringLiteral("XDG_RUNTIME_DIR"), base.filePath(QStringLiteral("runtime")));
        p->setProcessEnvironment(entorno);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$1$(printf '\\351')\""),
                  QStringLiteral(TOLVENA_EXE), base.path() + QStringLiteral("/lista-caf")});
        return p;
    };
    const auto primera = conBytes();
    // The list is made there at start, once the folder is this program's.
    const QByteArray datos = nombre + "/IP_Data.dat";
    QVERIFY(QTest::qWaitFor([&] { return ::access(datos.constData(), F_OK) == 0; }, 20000));
    QCOMPARE(primera->state(), QProcess::Running);
    const auto segunda = conBytes();
    QCOMPARE(Estado(*segunda), 0);
    QCOMPARE(primera->state(), QProcess::Running);
    primera->kill();
    primera->waitForFinished();
    // QTemporaryDir cannot name it.
    QCOMPARE(::unlink(datos.constData()), 0);
    ::unlink((nombre + "/.IP_Data.dat.lock").constData());
    QCOMPARE(::rmdir(nombre.constData()), 0);
}

QTEST_MAIN(PruebaInstanciaUnica)
#include "tst_instanciaunica.moc"
