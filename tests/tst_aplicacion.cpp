// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Aplicacion.h"
#include "app/AvisoDeCarpeta.h"
#include "hostlist/EInOutError.h"
#include "support/ApoyoPruebas.h"
#include "support/RegistroMensajes.h"

#include <QDir>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <cerrno>
#include <stdexcept>
#include <vector>

#include <sys/stat.h>

namespace {

// Throws out of its event handler, as a handler whose save fails would.
class Lanzador : public QObject {
public:
    // A thrown exception leaves event() and travels up through the application's event delivery,
    // the same path a failing slot takes.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            throw EInOutError(ENOSPC);
        return QObject::event(e);
    }
};

} // namespace

// These tests cast qApp to Aplicacion, so they need the main() at the end of the file, which
// creates that object; under a plain QApplication the casts would be undefined.
class PruebaAplicacion : public QObject {
    Q_OBJECT

private slots:
    void nombre() { QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Tolvena")); }

    // Two events are posted before one processEvents() call. The first throw must be caught and
    // reported with the loop still alive, or the second event would not yield its message and the
    // count would stop at 1.
    void excepcionDeUnManejadorSeInformaYSigue() {
        RegistroMensajes registro;
        QWidget principal;
        static_cast<Aplicacion*>(qApp)->SetVentanaPrincipal(&principal);
        Lanzador lanzador;
        QCoreApplication::postEvent(&lanzador, new QEvent(QEvent::User));
        QCoreApplication::postEvent(&lanzador, new QEvent(QEvent::User));
        QCoreApplication::processEvents();
        QCOMPARE(registro.mensajes.size(), size_t(2)); // the loop went on after the first
        const Dialogos::Mensaje& m = registro.mensajes.front();
        QCOMPARE(m.dueno, &principal);
        QCOMPARE(m.titulo, QStringLiteral("Tolvena"));
        QCOMPARE(m.icono, Dialogos::Icono::Error);
        QCOMPARE(m.texto, QStringLiteral("Disk full."));
        // The application was given a pointer to a local widget, so it is cleared before that
        // widget goes out of scope.
        static_cast<Aplicacion*>(qApp)->SetVentanaPrincipal(nullptr);
    }

    // A file error says on a second line which file, in full; other errors keep their one line.
    void errorDeFicheroNombraElFichero() {
        DirectorioTemporal dir;
        RegistroMensajes registro;
        QWidget principal;
        // Three kinds of error: a code with a file name, a code alone, and a standard exception.
        // The name is given relative, yet the report must show the path inside the temporary
        // folder. The last text gains a full stop it did not have.
        Dialogos::ShowException(&principal, EInOutError(EACCES, QStringLiteral("IP_Data.dat")));
        Dialogos::ShowException(&principal, EInOutError(ENOSPC));
        Dialogos::ShowException(&principal, std::runtime_error("Host Lookup Failed"));
        QCOMPARE(registro.mensajes.size(), size_t(3));
        QCOMPARE(registro.mensajes[0].texto,
                 QStringLiteral("File access denied.\nFichero: ") + dir.Ruta(QStringLiteral("IP_Data.dat")));
        QCOMPARE(registro.mensajes[1].texto, QStringLiteral("Disk full."));
        QCOMPARE(registro.mensajes[2].texto, QStringLiteral("Host Lookup Failed."));
        for (const Dialogos::Mensaje& m : registro.mensajes) {
            QCOMPARE(m.titulo, QStringLiteral("Tolvena"));
            QCOMPARE(m.icono, Dialogos::Icono::Error);
        }
    }

    // A folder that may not be written is told at start, in the error report's box; one that may
    // be written is not.
    void carpetaSinEscrituraSeDiceAlEmpezar() {
        DirectorioTemporal dir;
        RegistroMensajes registro;
        QWidget principal;
        {
            // Mode bits do not hold back a superuser, so the refusal below needs an ordinary
            // account; the test stops here unless Listo() agrees.
            ComoUsuarioCorriente usuario;
            QVERIFY(usuario.Listo());
            QVERIFY(!AvisoDeCarpeta::AvisarSiNoSePuedeEscribir(&principal));
            QCOMPARE(::chmod(".", 0555), 0);
            QVERIFY(AvisoDeCarpeta::AvisarSiNoSePuedeEscribir(&principal));
            // Write permission comes back because removing a folder's contents needs it.
            QCOMPARE(::chmod(".", 0755), 0);
        }
        QCOMPARE(registro.mensajes.size(), size_t(1));
        const Dialogos::Mensaje& m = registro.mensajes.front();
        QCOMPARE(m.dueno, &principal);
        QCOMPARE(m.texto, QStringLiteral("File access denied.\nCarpeta: ") + QDir::currentPath());
        QCOMPARE(m.titulo, QStringLiteral("Tolvena"));
        QCOMPARE(m.icono, Dialogos::Icono::Error);
    }

    // main() below starts this test with -reverse and -qwindowtitle: neither reaches the windows.
    void opcionesDeQtNoCambianElAspecto() {
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        QWidget ventana;
        ventana.setWindowTitle(QStringLiteral("Tolvena v1.2"));
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        // Read from the QWindow behind the widget, which exists once the widget has been shown;
        // ventana.windowTitle() would just repeat the text set above.
        QCOMPARE(ventana.windowHandle()->title(), QStringLiteral("Tolvena v1.2"));
        QCOMPARE(ventana.layoutDirection(), Qt::LeftToRight);
    }

    void quitarOpcionesDeAspecto_data() {
        QTest::addColumn<QStringList>("antes");
        QTest::addColumn<QStringList>("despues");
        QTest::newRow("ninguna") << QStringList{"tolvena", "carpeta"} << QStringList{"tolvena", "carpeta"};
        QTest::newRow("las dos") << QStringList{"tolvena", "-reverse", "-qwindowtitle", "Otro", "carpeta"}
                                 << QStringList{"tolvena", "carpeta"};
        QTest::newRow("con dos guiones") << QStringList{"tolvena", "--qwindowtitle", "Otro", "--reverse"}
                                         << QStringList{"tolvena"};
        // With nothing after it, the option goes alone, as there is no value to take along.
        QTest::newRow("título sin valor") << QStringList{"tolvena", "-qwindowtitle"} << QStringList{"tolvena"};
        QTest::newRow("otras de Qt se quedan") << QStringList{"tolvena", "-platform", "offscreen", "-reverse"}
                                               << QStringList{"tolvena", "-platform", "offscreen"};
        QTest::newRow("tras -- son carpetas")
            << QStringList{"tolvena", "--", "-reverse"} << QStringList{"tolvena", "--", "-reverse"};
    }

    void quitarOpcionesDeAspecto() {
        QFETCH(QStringList, antes);
        QFETCH(QStringList, despues);
        std::vector<QByteArray> textos;
        for (const QString& a : antes)
            textos.push_back(a.toUtf8());
        std::vector<char*> argv;
        for (QByteArray& t : textos)
            argv.push_back(t.data());
        // As in a real main(), argv ends with a null pointer that argc does not count. For the row
        // with both options argc goes from 5 to 2, and the terminator must move down to argv[2].
        argv.push_back(nullptr);
        int argc = static_cast<int>(antes.size());
        Aplicacion::QuitarOpcionesDeAspecto(argc, argv.data());
        QStringList quedan;
        for (int i = 0; i < argc; ++i)
            quedan << QString::fromUtf8(argv[i]);
        QCOMPARE(quedan, despues);
        QCOMPARE(argv[argc], nullptr);
    }

    // A recorder made while another records gives that one back when it goes.
    void registrosAnidados() {
        RegistroMensajes fuera;
        {
            RegistroMensajes dentro;
            Dialogos::MessageBox(nullptr, QStringLiteral("uno"), QStringLiteral("Tolvena"),
                                 Dialogos::Icono::Informacion);
            QCOMPARE(dentro.mensajes.size(), size_t(1));
        }
        // With dentro gone this message must land in fuera, whose single entry also shows that
        // "uno" did not reach it.
        Dialogos::MessageBox(nullptr, QStringLiteral("dos"), QStringLiteral("Tolvena"), Dialogos::Icono::Informacion);
        QCOMPARE(fuera.mensajes.size(), size_t(1));
        QCOMPARE(fuera.mensajes[0].texto, QStringLiteral("dos"));
    }
};

// The program's own application object, so its error net and its command line are the ones under
// test; Qt's options for the caption and the layout direction are given as a user would.
int main(int argc, char** argv) {
    std::vector<char*> argumentos(argv, argv + argc);
    // argv holds non-const char pointers, so the options are writable arrays; they outlive the
    // application object that is given them.
    char reverse[] = "-reverse", titulo[] = "-qwindowtitle", otro[] = "Otro";
    // The program name stays first. Run without arguments, the vector grows from 1 to 4 entries,
    // then 5 with the terminator, and argc becomes 4.
    argumentos.insert(argumentos.begin() + 1, {reverse, titulo, otro});
    argumentos.push_back(nullptr);
    argc = static_cast<int>(argumentos.size()) - 1;
    argv = argumentos.data();
    Aplicacion aplicacion(argc, argv);
    // QTEST_MAIN sets this attribute too; it cannot be used here because it would create its own
    // QApplication.
    aplicacion.setAttribute(Qt::AA_Use96Dpi, true);
    PruebaAplicacion prueba;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&prueba, argc, argv);
}

#include "tst_aplicacion.moc"
