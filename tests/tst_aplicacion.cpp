#include "app/Aplicacion.h"
#include "support/ApoyoPruebas.h"
#include "support/RegistroMensajes.h"
#include "hostlist/EInOutError.h"

#include <QWidget>
#include <QtTest>

#include <cerrno>

namespace {

// Throws out of its event handler, as a handler whose save fails would.
class Lanzador : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            throw EInOutError(ENOSPC);
        return QObject::event(e);
    }
};

} // namespace

class PruebaAplicacion : public QObject {
    Q_OBJECT

private slots:
    void nombre() { QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Tolvena")); }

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
        static_cast<Aplicacion*>(qApp)->SetVentanaPrincipal(nullptr);
    }
};

// The program's own application object, so its error net is the one under test.
int main(int argc, char** argv) {
    Aplicacion aplicacion(argc, argv);
    aplicacion.setAttribute(Qt::AA_Use96Dpi, true);
    PruebaAplicacion prueba;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&prueba, argc, argv);
}

#include "tst_aplicacion.moc"
