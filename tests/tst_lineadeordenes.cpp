// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LineaDeOrdenes.h"
#include "support/ApoyoPruebas.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// What one run of the program left behind. An estado of -1 means there is no exit status to read:
// the child did not start, ran past the time limit or crashed. Real exit codes are not negative,
// so -1 cannot pass for an expected 0 or 2.
struct Salida {
    int estado = -1;
    QByteArray salida;
    QByteArray error;
};

// The built program as a child, in `carpeta`, with a private runtime and data folder.
class Programa {
public:
    // Makes only the runtime folder. The data folder is named in the environment but not created,
    // so tests can tell from its absence that the program wrote no user data.
    Programa() {
        QDir(base_.path()).mkpath(QStringLiteral("runtime"));
        // Qt expects the runtime folder to be open to its owner alone and warns on standard error
        // when it is not. Tests that want standard error empty would fail on that warning.
        QFile::setPermissions(base_.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Starts from the caller's environment, so the child keeps what it needs to load its
        // libraries; the entries below replace only what could tie it to the real user or screen.
        entorno_ = QProcessEnvironment::systemEnvironment();
        entorno_.insert(QStringLiteral("XDG_RUNTIME_DIR"), base_.filePath(QStringLiteral("runtime")));
        entorno_.insert(QStringLiteral("XDG_DATA_HOME"), base_.filePath(QStringLiteral("datos")));
        entorno_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    QString Datos() const { return base_.filePath(QStringLiteral("datos")); }
    QString Runtime() const { return base_.filePath(QStringLiteral("runtime")); }
    // No display at all: neither an X server nor Qt's offscreen platform.
    void SinPantalla() {
        // Call this before Preparar or Ejecutar: the environment is handed to the process there,
        // and later changes to entorno_ do not reach it.
        entorno_.remove(QStringLiteral("QT_QPA_PLATFORM"));
        entorno_.remove(QStringLiteral("DISPLAY"));
        entorno_.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }
    // Sets the process up without starting it, so a test that must watch a running program can
    // share the same setup with Ejecutar.
    void Preparar(QProcess& p, const QStringList& argumentos, const QString& carpeta) const {
        p.setProcessEnvironment(entorno_);
        p.setWorkingDirectory(carpeta);
        p.setProgram(QStringLiteral(TOLVENA_EXE));
        p.setArguments(argumentos);
    }
    // Runs the program to its end and collects its output. It suits only command lines that end by
    // themselves; one that opens the window would use up the whole time limit and come back as -1.
    Salida Ejecutar(const QStringList& argumentos, const QString& carpeta) const {
        QProcess p;
        Preparar(p, argumentos, carpeta);
        p.start();
        Salida s;
        // After 20 seconds the child is killed, and the second wait reaps it before the QProcess
        // is destroyed. Its output is dropped, so the caller gets the initial -1 and two empty
        // texts.
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished();
            return s;
        }
        // exitCode() means something only after a normal exit. An abort, such as Qt's when it
        // finds no display, is a crash and becomes -1.
        s.estado = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        s.salida = p.readAllStandardOutput();
        s.error = p.readAllStandardError();
        return s;
    }

private:
    // Deleted with its contents when the Programa goes, so the object has to outlive any child
    // that uses these folders.
    QTemporaryDir base_;
    QProcessEnvironment entorno_;
};

} // namespace

// Tests the command line from two sides. Most tests run the built program through Programa and
// judge exit status, both outputs and the files left behind; carpetaEnLaQueNoSeEntra and
// rutaCanonica call LineaDeOrdenes::Analizar in this process, where the Arranque it returns and
// the current folder can be read directly. QtTest calls each _data slot first and then the slot of
// the same name once per row, with fresh folders each time.
class PruebaLineaDeOrdenes : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the tests, and touches this process alone: the direct calls to Analizar
    // run under this application name instead of the test binary's. The children are not affected.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Tolvena")); }

    void terminaSinVentana_data();
    void terminaSinVentana();
    void ayudaYVersionSinPantalla_data();
    void ayudaYVersionSinPantalla();
    void erroresSinPantalla_data();
    void erroresSinPantalla();
    void trabajaEnLaCarpetaDada_data();
    void trabajaEnLaCarpetaDada();
    void carpetaEnLaQueNoSeEntra();
    void rutaCanonica();
    void exportarSinPantalla_data();
    void exportarSinPantalla();
};

// Every command line the program cannot follow, and the two that only inform: an answer, the exit
// status, and nothing written where the program was started.
void PruebaLineaDeOrdenes::terminaSinVentana_data() {
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<int>("estado");
    // Fragments that must each occur in standard output. When an error is expected the list is
    // empty, and the test then requires standard output to be empty too.
    QTest::addColumn<QStringList>("enLaSalida");
    QTest::addColumn<QStringList>("enElError"); // empty: nothing on standard error

    // Only the landmarks of the help are listed, so the wording around them can change without
    // breaking the rows.
    const QStringList ayuda = {QStringLiteral("Uso:"), QStringLiteral("[CARPETA]"),
                               QStringLiteral("--carpeta-de-usuario"), QStringLiteral("--version"),
                               QStringLiteral("--exportar <FORMATO>")};
    // One single fragment, so the five lines must appear together, in this order and with these
    // line ends.
    const QStringList version = {
        QStringLiteral("Tolvena 1.2\n"
                       "Copyright (C) 2026 Los desarrolladores de Tolvena.\n"
                       "Licencia GPLv3+: GNU GPL versión 3 o posterior <https://gnu.org/licenses/gpl.html>.\n"
                       "Esto es software libre: usted es libre de cambiarlo y redistribuirlo.\n"
                       "No hay NINGUNA GARANTÍA, hasta donde permite la ley.\n")};
    QTest::newRow("ayuda") << QStringList{"--help"} << 0 << ayuda << QStringList();
    QTest::newRow("ayuda corta") << QStringList{"-h"} << 0 << ayuda << QStringList();
    QTest::newRow("versión") << QStringList{"--version"} << 0 << version << QStringList();
    QTest::newRow("versión corta") << QStringList{"-v"} << 0 << version << QStringList();
    // -qwindowtitle takes the next argument as its value. Both options have to be recognised as
    // Qt's, or -reverse would be refused like -x below.
    QTest::newRow("versión tras opciones de Qt")
        << QStringList{"-reverse", "-qwindowtitle", "Otro", "--version"} << 0 << version << QStringList();
    // The missing folder alone gives status 2, as a row below shows; with --version beside it the
    // request for information wins.
    QTest::newRow("versión con una carpeta que no existe")
        << QStringList{"no-existe", "--version"} << 0 << version << QStringList();

    QTest::newRow("opción desconocida") << QStringList{"--nada"} << 2 << QStringList()
                                        << QStringList{"«--nada»", "tolvena --help"};
    // The closing quote right after the name matters: the message must name the option without its
    // value, so «--nada=1» would not match.
    QTest::newRow("opción desconocida con valor")
        << QStringList{"--nada=1"} << 2 << QStringList() << QStringList{"«--nada»", "tolvena --help"};
    QTest::newRow("opción corta desconocida")
        << QStringList{"-x"} << 2 << QStringList() << QStringList{"«-x»", "tolvena --help"};
    QTest::newRow("carpeta que no existe")
        << QStringList{"no-existe"} << 2 << QStringList() << QStringList{"la carpeta «no-existe» no existe"};
    QTest::newRow("un fichero por carpeta")
        << QStringList{"fichero"} << 2 << QStringList() << QStringList{"«fichero» no es una carpeta"};
    // An empty argument is an error and not the same as no argument, which means the current
    // folder.
    QTest::newRow("carpeta vacía") << QStringList{""} << 2 << QStringList() << QStringList{"vacío"};
    // The message names the second folder, the one that is too many, and not the first.
    QTest::newRow("dos carpetas") << QStringList{".", "otra"} << 2 << QStringList()
                                  << QStringList{"«otra»", "tolvena --help"};
    // Each of the two names a folder for the list, so together they are refused even though either
    // is valid alone.
    QTest::newRow("carpeta y carpeta de usuario") << QStringList{".", "--carpeta-de-usuario"} << 2 << QStringList()
                                                  << QStringList{"--carpeta-de-usuario", "tolvena --help"};
}

void PruebaLineaDeOrdenes::terminaSinVentana() {
    QFETCH(QStringList, argumentos);
    QFETCH(int, estado);
    QFETCH(QStringList, enLaSalida);
    QFETCH(QStringList, enElError);
    QTemporaryDir aqui;
    // Serves twice: as the argument that exists but is not a folder, and as the only entry that
    // may be there after the run.
    EscribirBytes(aqui.filePath(QStringLiteral("fichero")), "x");
    Programa programa;
    const Salida s = programa.Ejecutar(argumentos, aqui.path());
    // Checked first because a program that opened its window instead of ending comes back as -1.
    QCOMPARE(s.estado, estado);
    for (const QString& t : enLaSalida)
        QVERIFY2(QString::fromUtf8(s.salida).contains(t), s.salida.constData());
    // An empty list selects the informing rows, where standard error must be silent. The other
    // rows need the reverse: silent standard output and one complete line on standard error.
    if (enElError.isEmpty()) {
        QCOMPARE(s.error, QByteArray());
    } else {
        QCOMPARE(s.salida, QByteArray());
        QVERIFY2(s.error.endsWith('\n') && s.error.count('\n') == 1, s.error.constData()); // one line
        QVERIFY2(s.error.startsWith("tolvena: "), s.error.constData());
        for (const QString& t : enElError)
            QVERIFY2(QString::fromUtf8(s.error).contains(t), s.error.constData());
    }
    QCOMPARE(QDir(aqui.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"fichero"});
    QVERIFY(!QFile::exists(programa.Datos()));
}

// A terminal without a display still answers --help and --version.
void PruebaLineaDeOrdenes::ayudaYVersionSinPantalla_data() {
    QTest::addColumn<QString>("opcion");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("--help") << "--help"
                            << "Uso:";
    QTest::newRow("--version") << "--version"
                               << "Tolvena 1.2\n";
}

void PruebaLineaDeOrdenes::ayudaYVersionSinPantalla() {
    QFETCH(QString, opcion);
    QFETCH(QString, esperado);
    QTemporaryDir aqui;
    Programa programa;
    programa.SinPantalla();
    const Salida s = programa.Ejecutar({opcion}, aqui.path());
    // Ending in Qt's abort would give -1 here, so 0 shows that the answer did not depend on a
    // display.
    QCOMPARE(s.estado, 0);
    QVERIFY2(QString::fromUtf8(s.salida).contains(esperado), s.salida.constData());
}

// Without a display, a command line the program cannot follow is told in its one line and exit
// status 2, not by Qt's abort for want of a display.
void PruebaLineaDeOrdenes::erroresSinPantalla_data() {
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<QString>("enElError");
    QTest::newRow("opción") << QStringList{"--opcion-que-no-existe"} << "«--opcion-que-no-existe»";
    QTest::newRow("carpeta") << QStringList{"/carpeta/que/falta"} << "la carpeta «/carpeta/que/falta» no existe";
    // The values xcb and :99 must be skipped along with their options. Taken as a folder, xcb
    // would be the one named in the message instead of the last argument.
    QTest::newRow("tras opciones de Qt con valor")
        << QStringList{"-platform", "xcb", "-display", ":99", "--style=Windows", "/carpeta/que/falta"}
        << "la carpeta «/carpeta/que/falta» no existe";
}

void PruebaLineaDeOrdenes::erroresSinPantalla() {
    QFETCH(QStringList, argumentos);
    QFETCH(QString, enElError);
    QTemporaryDir aqui;
    Programa programa;
    programa.SinPantalla();
    const Salida s = programa.Ejecutar(argumentos, aqui.path());
    QCOMPARE(s.estado, LineaDeOrdenes::EstadoUso);
    QCOMPARE(s.salida, QByteArray());
    QVERIFY2(s.error.startsWith("tolvena: ") && s.error.endsWith('\n') && s.error.count('\n') == 1,
             s.error.constData());
    QVERIFY2(QString::fromUtf8(s.error).contains(enElError), s.error.constData());
}

// The list lives in the folder given (relative to where the program starts), or in the user's data
// folder, which is made when missing; nothing lands where the program was started.
void PruebaLineaDeOrdenes::trabajaEnLaCarpetaDada_data() {
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<QString>("dondeVaLaLista"); // "<datos>": the user's data folder
    QTest::newRow("carpeta relativa") << QStringList{"sub"} << "sub";
    // After -- an argument is a folder name and no longer an option; the -- itself is not taken as
    // one.
    QTest::newRow("tras --") << QStringList{"--", "sub"} << "sub";
    // With no folder given, the list goes where the program was started.
    QTest::newRow("sin argumentos") << QStringList() << ".";
    QTest::newRow("carpeta de usuario") << QStringList{"--carpeta-de-usuario"} << "<datos>";
    QTest::newRow("opciones de Qt que no cambian nada")
        << QStringList{"-reverse", "sub", "-qwindowtitle", "Otro"} << "sub";
    // Qt's options and their values are Qt's, however they are written.
    QTest::newRow("opciones de Qt con valor")
        << QStringList{"-platform", "offscreen", "--display", "otra", "-style=Windows", "sub", "-widgetcount"} << "sub";
}

// These command lines open the program for good, so the test cannot use Ejecutar: it starts the
// child, waits for the data file to appear and then kills it.
void PruebaLineaDeOrdenes::trabajaEnLaCarpetaDada() {
    QFETCH(QStringList, argumentos);
    QFETCH(QString, dondeVaLaLista);
    QTemporaryDir aqui;
    QVERIFY(QDir(aqui.path()).mkdir(QStringLiteral("sub")));
    Programa programa;
    // The user's list is not directly in XDG_DATA_HOME but in a subfolder named after the
    // application.
    const QString carpeta = dondeVaLaLista == QLatin1String("<datos>") ? programa.Datos() + QStringLiteral("/Tolvena")
                                                                       : QDir(aqui.path()).filePath(dondeVaLaLista);
    QProcess p;
    programa.Preparar(p, argumentos, aqui.path());
    p.start();
    const bool creada = QTest::qWaitFor([&] { return QFile::exists(carpeta + QStringLiteral("/IP_Data.dat")); }, 20000);
    // Read before kill(), which would end the process in any case. It tells a program that stays
    // open from one that writes the list and quits.
    const bool siguio = p.state() == QProcess::Running;
    p.kill();
    p.waitForFinished();
    // The checks wait until the child is gone, because a failing QVERIFY returns at once and would
    // leave it running.
    QVERIFY2(creada, p.readAllStandardError().constData());
    QVERIFY(siguio);
    // The listing is sorted by name and IP_Data.dat comes before sub, hence the prepend. In the
    // other rows the data file must not show up here.
    QStringList esperado{QStringLiteral("sub")};
    if (dondeVaLaLista == QLatin1String("."))
        esperado.prepend(QStringLiteral("IP_Data.dat"));
    QCOMPARE(QDir(aqui.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name), esperado);
}

// A folder the user may not enter: the message says so and the current folder stays.
void PruebaLineaDeOrdenes::carpetaEnLaQueNoSeEntra() {
    DirectorioTemporal dir;
    QVERIFY(QDir().mkdir(QStringLiteral("cerrada")));
    // Mode 0 removes the execute permission, without which a folder cannot be entered though it
    // can still be seen to exist.
    QVERIFY(::chmod("cerrada", 0) == 0);
    const QString antes = QDir::currentPath();
    Arranque a;
    {
        // Permission bits do not hold root back, so the analysis runs while usuario is alive. The
        // block ends it before the mode is restored; a is declared outside so that the result
        // survives.
        ComoUsuarioCorriente usuario;
        QVERIFY(usuario.Listo());
        a = LineaDeOrdenes::Analizar({QStringLiteral("tolvena"), QStringLiteral("cerrada")});
    }
    ::chmod("cerrada", 0700);
    QVERIFY(a.terminar);
    QCOMPARE(a.estado, LineaDeOrdenes::EstadoUso);
    // The whole text is compared: the message carries no line end here, while the program's
    // standard error ends in one.
    QCOMPARE(a.error, QStringLiteral("tolvena: no hay permiso para entrar en la carpeta «cerrada»."));
    QCOMPARE(QDir::currentPath(), antes);
}

// The folder is known by its canonical path, however it was named: the lock that keeps one writer
// per list is keyed by it.
void PruebaLineaDeOrdenes::rutaCanonica() {
    DirectorioTemporal dir;
    QVERIFY(QDir().mkdir(QStringLiteral("real")));
    QVERIFY(QFile::link(QStringLiteral("real"), QStringLiteral("enlace")));
    // The expected path is made canonical as well, since the temporary folder may itself lie
    // behind a symbolic link.
    const QString real = QDir(QStringLiteral("real")).canonicalPath();
    for (const QString& nombre : {QStringLiteral("enlace"), QStringLiteral("real/"), QStringLiteral("./enlace/.")}) {
        // A successful Analizar moves the process into the folder. Without going back, the second
        // name, real/, would be looked for inside real.
        QDir::setCurrent(dir.Ruta(QString()));
        const Arranque a = LineaDeOrdenes::Analizar({QStringLiteral("tolvena"), nombre});
        QVERIFY2(!a.terminar, qPrintable(a.error));
        QCOMPARE(a.carpeta, real);
        QCOMPARE(QDir::currentPath(), real);
    }
}

// --exportar writes the folder's list to standard output with no display at all, and touches nothing:
// the folder, its data file and the runtime folder (where the lock would be) stay as they were.
void PruebaLineaDeOrdenes::exportarSinPantalla_data() {
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<int>("estado");
    QTest::addColumn<QByteArray>("salida");
    QTest::addColumn<QString>("error"); // contained in the one line; empty: nothing on standard error
    const QByteArray cabecera = "\xEF\xBB\xBFServidor,Direcci\xC3\xB3n IP,Tipo\r\n";
    // The rows come out sorted by name although the data file has café first. A failed lookup
    // keeps its text as the address, and an empty type is written as a pair of quotes.
    const QByteArray csv = cabecera + "alfa,10.0.0.1,Web\r\n" + "caf\xC3\xA9,<Host not found>,\"\"\r\n";
    QTest::newRow("csv") << QStringList{"--exportar", "csv"} << 0 << csv << QString();
    // sub holds no data file. That counts as an empty list, so the header alone is written and the
    // status is 0.
    QTest::newRow("csv, la carpeta dada") << QStringList{"--exportar=csv", "sub"} << 0 << cabecera << QString();
    // An entry without an address becomes a comment line, so the result stays a valid hosts file.
    // Lines end in LF here, not CRLF.
    QTest::newRow("hosts") << QStringList{"--exportar", "hosts"} << 0
                           << QByteArray("10.0.0.1\talfa\t# Web\n# <Host not found>\tcaf\xC3\xA9\n") << QString();
    // The program's own format: three CRLF lines per entry, no header, and é as the single byte E9
    // that the data file uses. The csv and hosts formats recode it to UTF-8.
    QTest::newRow("tolvena") << QStringList{"--exportar", "tolvena"} << 0
                             << LineasCRLF({"alfa", "10.0.0.1", "Web", "caf\xe9", "<Host not found>", ""}) << QString();
    QTest::newRow("con opciones de Qt") << QStringList{"-platform", "xcb", "--exportar", "csv", "-reverse"} << 0 << csv
                                        << QString();
    // The missing user folder reads as an empty list and must not be created on the way; the
    // test's last check looks for it.
    QTest::newRow("carpeta de usuario que no existe")
        << QStringList{"--carpeta-de-usuario", "--exportar", "csv"} << 0 << cabecera << QString();
    QTest::newRow("formato desconocido") << QStringList{"--exportar", "xml"} << 2 << QByteArray() << "«xml»";
    QTest::newRow("sin formato") << QStringList{"--exportar"} << 2 << QByteArray() << "tolvena --help";
    // The format is valid, yet nothing may be exported: the whole command line is judged before
    // the first byte is written.
    QTest::newRow("con una opción desconocida")
        << QStringList{"--exportar", "csv", "--nada"} << 2 << QByteArray() << "«--nada»";
}

void PruebaLineaDeOrdenes::exportarSinPantalla() {
    QFETCH(QStringList, argumentos);
    QFETCH(int, estado);
    QFETCH(QByteArray, salida);
    QFETCH(QString, error);
    QTemporaryDir aqui;
    QVERIFY(QDir(aqui.path()).mkdir(QStringLiteral("sub")));
    const QString datos = aqui.filePath(QStringLiteral("IP_Data.dat"));
    // Deliberately not in name order, so an export that copied the file as it stands would fail
    // the sorted rows.
    const QByteArray fichero = LineasCRLF({"caf\xe9", "<Host not found>", "", "alfa", "10.0.0.1", "Web"});
    EscribirBytes(datos, fichero);
    // Taken before the run, because rewriting the file with the same bytes would pass the content
    // check but change this time.
    const QDateTime modificado = QFileInfo(datos).lastModified();
    Programa programa;
    programa.SinPantalla();
    const Salida s = programa.Ejecutar(argumentos, aqui.path());
    QCOMPARE(s.estado, estado);
    QCOMPARE(s.salida, salida);
    if (error.isEmpty()) {
        QCOMPARE(s.error, QByteArray());
    } else {
        QVERIFY2(s.error.startsWith("tolvena: ") && s.error.count('\n') == 1, s.error.constData());
        QVERIFY2(QString::fromUtf8(s.error).contains(error), s.error.constData());
    }
    // Hidden entries are listed too, so a lock or work file with a leading dot would be noticed.
    QCOMPARE(QDir(aqui.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
             (QStringList{"IP_Data.dat", "sub"}));
    QCOMPARE(
        QDir(aqui.filePath(QStringLiteral("sub"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList());
    QCOMPARE(LeerBytes(datos), fichero);
    QCOMPARE(QFileInfo(datos).lastModified(), modificado);
    // The constructor made this folder, so an empty listing means that no lock was left in it.
    QCOMPARE(QDir(programa.Runtime()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    QVERIFY(!QFile::exists(programa.Datos()));
}

// Gives the test process its own application object. The children choose their platform from the
// environment in Programa.
QTEST_MAIN(PruebaLineaDeOrdenes)
#include "tst_lineadeordenes.moc"
