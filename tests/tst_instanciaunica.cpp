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

private:
    std::unique_ptr<QProcess> Arrancar(const QStringList& argumentos, const QString& desde) const;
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

std::unique_ptr<QProcess> PruebaInstanciaUnica::Arrancar(const QStringList& argumentos, const QString& desde) const {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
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

QTEST_MAIN(PruebaInstanciaUnica)
#include "tst_instanciaunica.moc"
