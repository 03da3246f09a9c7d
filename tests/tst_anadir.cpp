// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TForm1.h"
#include "hostlist/DatosFichero.h"
#include "hostlist/VigilanciaDatos.h"
#include "platform/TNMEcho.h"
#include "support/ApoyoPruebas.h"
#include "support/VentanaDePrueba.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <cerrno>

#include <memory>
#include <vector>

namespace {

const QString Conectando = QStringLiteral("Tolvena v1.1  (Conectando con %1 ...)");
const QString Terminando = QStringLiteral("Tolvena v1.1  (Terminando conexión con %1 ...)");
const QString Reposo = QStringLiteral("Tolvena v1.1");
const QString ErrorAlConectar = QStringLiteral("Error al conectar con el Servidor \"%1\"");

const std::vector<Entrada> Tres = {
    {"alfa", "10.0.0.30", "Web"},
    {"beta", "10.0.0.4", "Correo"},
    {"gamma", "10.0.0.100", "Base"},
};

} // namespace

class PruebaAnadir : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QCOMPARE(TNMEcho::EsperasActivas(), 0); }

    void nombreVacio() {
        VentanaDePrueba v;
        QVERIFY(v.activa);
        Hijo<VistaLista>(v, "ListView")->setFocus();
        v.Anadir(QString());
        QCOMPARE(v.mensajes.mensajes.size(), size_t(1));
        const Dialogos::Mensaje& m = v.mensajes.mensajes.front();
        QCOMPARE(m.dueno, v.f.get());
        QCOMPARE(m.texto, QStringLiteral("Introduzca el nombre de un Servidor"));
        QCOMPARE(m.titulo, QStringLiteral("Error!"));
        QCOMPARE(m.icono, Dialogos::Icono::Advertencia);
        QTRY_VERIFY(Hijo<QLineEdit>(v, "editNombreServidor")->hasFocus());
        QVERIFY(v.resolvedor->pedidos.empty());
        QCOMPARE(v.f->windowTitle(), QStringLiteral("Tolvena v1.2"));

        // Blanks are a name like any other; Enter in the type box adds nothing.
        v.resolvedor->reglas["   "] = {std::nullopt, 0};
        v.Anadir(QStringLiteral("   "));
        QCOMPARE(v.resolvedor->pedidos, std::vector<QByteArray>{"   "});
        QCOMPARE(v.mensajes.mensajes.size(), size_t(2));
        QTest::keyClick(Hijo<QComboBox>(v, "ComboBoxTipo"), Qt::Key_Return);
        QCOMPARE(v.resolvedor->pedidos.size(), size_t(1));
    }

    // The system's name service, through Enter in the name field.
    void anadirLocalhost() {
        VentanaDePrueba v(Tres);
        Hijo<TNMEcho>(v, "Echo")->SetResolvedor(ResolvedorDelSistema());
        QVERIFY(v.activa);
        Hijo<QComboBox>(v, "ComboBoxTipo")->setEditText(QStringLiteral("Pruebas"));
        Hijo<QLineEdit>(v, "editNombreServidor")->setFocus();
        QTest::keyClicks(Hijo<QLineEdit>(v, "editNombreServidor"), QStringLiteral("localhost"));
        QTest::keyClick(Hijo<QLineEdit>(v, "editNombreServidor"), Qt::Key_Return);

        const int pos = v.f->Lista().PosicionDe("localhost");
        QVERIFY(pos >= 0);
        const Entrada e = v.En(pos);
        QCOMPARE(e.tipo, QByteArray("Pruebas"));
        QVERIFY2(e.ip.startsWith("127."), e.ip.constData());
        QCOMPARE(v.titulos, (QStringList{Conectando.arg("localhost"), Terminando.arg("localhost"), Reposo}));
        QCOMPARE(LeerBytes(NombreFicheroDatos), Fichero({Tres[0], Tres[1], Tres[2], {"localhost", e.ip, "Pruebas"}}));
        QCOMPARE(v.f->EntradaSeleccionada(), pos);
        QCOMPARE(Hijo<VistaLista>(v, "ListView")->currentIndex().row(), pos);
        QVERIFY(Hijo<VistaLista>(v, "ListView")->hasFocus());
        QCOMPARE(Hijo<QLineEdit>(v, "editNombreServidor")->text(), QStringLiteral("localhost"));
        QCOMPARE(Hijo<QComboBox>(v, "ComboBoxTipo")->currentText(), QStringLiteral("Pruebas"));
        QVERIFY(v.mensajes.mensajes.empty());
    }

    void anadirNombreQueNoExiste() {
        VentanaDePrueba v(Tres);
        Hijo<TNMEcho>(v, "Echo")->SetResolvedor(ResolvedorDelSistema());
        const QString host = QStringLiteral("tolvena-no-existe.invalid");
        v.Anadir(host);
        QCOMPARE(v.mensajes.mensajes.size(), size_t(1));
        const Dialogos::Mensaje& m = v.mensajes.mensajes.front();
        QCOMPARE(m.dueno, v.f.get());
        QCOMPARE(m.texto, ErrorAlConectar.arg(host));
        QCOMPARE(m.titulo, QStringLiteral("Error"));
        QCOMPARE(m.icono, Dialogos::Icono::Error);
        QCOMPARE(v.f->Lista().Cuenta(), 3);
        QCOMPARE(LeerBytes(NombreFicheroDatos), Fichero(Tres));
        QCOMPARE(v.titulos, (QStringList{Conectando.arg(host), Reposo}));
        QCOMPARE(Hijo<QLineEdit>(v, "editNombreServidor")->text(), host);
    }

    // A numeric host text is its own address: the entry is added with the dotted form. The forms
    // themselves are the lookup component's rows; this is the window's path for one of them.
    void anadirNumerica() {
        VentanaDePrueba v;
        v.Anadir(QStringLiteral("127.1"));
        const Entrada esperada{"127.1", "127.0.0.1", "Escoja Tipo..."};
        QCOMPARE(v->Lista().Cuenta(), 1);
        QCOMPARE(v.En(0), esperada);
        QCOMPARE(LeerBytes(NombreFicheroDatos), Fichero({esperada}));
        QCOMPARE(v->windowTitle(), Reposo);
        QVERIFY(v.resolvedor->pedidos.empty());
        QVERIFY(v.mensajes.mensajes.empty());
    }

    // The all-ones address is asked of the name service like a name (its other forms: the
    // component's rows).
    void anadirTodosUnos() {
        VentanaDePrueba v;
        v.resolvedor->reglas["255.255.255.255"] = {0xFFFFFFFF, 0};
        v.Anadir(QStringLiteral("255.255.255.255"));
        QCOMPARE(v.resolvedor->pedidos, std::vector<QByteArray>{"255.255.255.255"});
        QCOMPARE(v.En(0).ip, QByteArray("255.255.255.255"));
    }

    // The type is the one the box shows when the answer comes, and the window works meanwhile.
    void tipoAlLlegarLaRespuesta() {
        VentanaDePrueba v(Tres);
        v.resolvedor->reglas["delta"] = {0x0A000009, 50};
        // Posted now, so only an event loop running inside the wait can deliver it.
        QCoreApplication::postEvent(Hijo<QLineEdit>(v, "EditBuscar"),
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
        QString buscadoDuranteLaEspera;
        QTimer::singleShot(10, v.f.get(), [&] {
            buscadoDuranteLaEspera = Hijo<QLineEdit>(v, "EditBuscar")->text();
            Hijo<QComboBox>(v, "ComboBoxTipo")->setEditText(QStringLiteral("Correo"));
        });
        v.Anadir(QStringLiteral("delta"));
        QCOMPARE(buscadoDuranteLaEspera, QStringLiteral("x"));
        const int pos = v.f->Lista().PosicionDe("delta");
        QCOMPARE(v.En(pos), (Entrada{"delta", "10.0.0.9", "Correo"}));
    }

    // While a lookup of the window waits, its lookup commands do nothing, and are shown disabled;
    // afterwards they are enabled again.
    void segundaConsultaRechazada() {
        VentanaDePrueba v(Tres);
        v.PulsarFila(1);
        Hijo<QLineEdit>(v, "editNombreServidor")->setText(QStringLiteral("delta"));
        const auto estados = [&] {
            return std::vector<bool>{
                Hijo<QPushButton>(v, "btnAnadir")->isEnabled(), Hijo<QAction>(v, "ComprobarEste")->isEnabled(),
                Hijo<QAction>(v, "ComprobarTodos")->isEnabled(), Hijo<QAction>(v, "Importar")->isEnabled()};
        };
        std::vector<bool> duranteLaEspera;
        QTimer::singleShot(0, v.f.get(), [&] {
            duranteLaEspera = estados();
            QTest::mouseClick(Hijo<QPushButton>(v, "btnAnadir"), Qt::LeftButton);
            QTest::keyClick(Hijo<QLineEdit>(v, "editNombreServidor"), Qt::Key_Return);
            Hijo<QAction>(v, "ComprobarEste")->trigger();
            Hijo<QLineEdit>(v, "editNombreServidor")->clear();
            QTest::mouseClick(Hijo<QPushButton>(v, "btnAnadir"), Qt::LeftButton); // not even the empty-name warning
            QCOMPARE(v.f->windowTitle(), Conectando.arg("delta"));
            v.resolvedor->Responder("delta", 0x0A000009);
        });
        QTest::mouseClick(Hijo<QPushButton>(v, "btnAnadir"), Qt::LeftButton);
        QCOMPARE(v.resolvedor->pedidos, std::vector<QByteArray>{"delta"});
        QVERIFY(v.mensajes.mensajes.empty());
        QCOMPARE(v.f->Lista().Cuenta(), 4);
        QCOMPARE(v.f->windowTitle(), Reposo);
        QCOMPARE(duranteLaEspera, std::vector<bool>(4, false));
        QCOMPARE(estados(), std::vector<bool>(4, true));

        // Once it has ended, they work again.
        v.resolvedor->reglas["epsilon"] = {std::nullopt, 0};
        v.Anadir(QStringLiteral("epsilon"));
        QCOMPARE(v.resolvedor->pedidos.size(), size_t(2));
        QCOMPARE(v.mensajes.mensajes.size(), size_t(1));
    }

    // The add button, disabled while its lookup waits, passes the focus on; a failed lookup gives
    // it back for the error box, a stored entry takes it to the list.
    void focoDelBotonTrasLaEspera_data() {
        QTest::addColumn<bool>("resuelve");
        QTest::newRow("fallo") << false;
        QTest::newRow("éxito") << true;
    }
    void focoDelBotonTrasLaEspera() {
        QFETCH(bool, resuelve);
        VentanaDePrueba v(Tres);
        v.resolvedor->Contestar("delta", resuelve ? "10.0.0.9" : "-", 20);
        Hijo<QLineEdit>(v, "editNombreServidor")->setText(QStringLiteral("delta"));
        Hijo<QPushButton>(v, "btnAnadir")->setFocus();
        QTest::mouseClick(Hijo<QPushButton>(v, "btnAnadir"), Qt::LeftButton);
        QTRY_COMPARE(TNMEcho::EsperasActivas(), 0);
        QCOMPARE(v.mensajes.mensajes.size(), size_t(resuelve ? 0 : 1));
        // The box is recorded, not shown: the focus is the one it would have opened with.
        QCOMPARE(QApplication::focusWidget(),
                 resuelve ? static_cast<QWidget*>(Hijo<VistaLista>(v, "ListView")) : Hijo<QPushButton>(v, "btnAnadir"));
    }

    // Over-long names and lookups that cannot start end as failures.
    void falloSinConsulta_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("rechazar");
        QTest::newRow("128 caracteres") << QString(128, QLatin1Char('a')) << false;
        QTest::newRow("no empieza") << QStringLiteral("servidor") << true;
    }
    void falloSinConsulta() {
        QFETCH(QString, host);
        QFETCH(bool, rechazar);
        VentanaDePrueba v({{host.toLatin1(), "10.0.0.1", "Web"}});
        v.resolvedor->rechazar = rechazar;
        v.Anadir(host);
        QCOMPARE(v.mensajes.mensajes.size(), size_t(1));
        QCOMPARE(v.mensajes.mensajes.front().texto, ErrorAlConectar.arg(host));
        QCOMPARE(v.f->windowTitle(), Reposo);

        v.PulsarFila(0);
        Hijo<QAction>(v, "ComprobarEste")->trigger();
        QCOMPARE(v.En(0), (Entrada{host.toLatin1(), "<Host not found>", "Web"}));
        QCOMPARE(v.mensajes.mensajes.size(), size_t(1));
    }

    // Re-checking keeps the entry's type, whatever the type box shows.
    void comprobarEste_data() {
        QTest::addColumn<std::optional<quint32>>("respuesta");
        QTest::addColumn<QByteArray>("ip");
        QTest::newRow("resuelve") << std::optional<quint32>(0x0A000005) << QByteArray("10.0.0.5");
        QTest::newRow("falla") << std::optional<quint32>() << QByteArray("<Host not found>");
    }
    void comprobarEste() {
        QFETCH(std::optional<quint32>, respuesta);
        QFETCH(QByteArray, ip);
        VentanaDePrueba v(Tres);
        v.resolvedor->reglas["beta"] = {respuesta, 0};
        Hijo<QComboBox>(v, "ComboBoxTipo")->setEditText(QStringLiteral("Otro"));
        v.PulsarFila(1);
        v.titulos.clear();
        Hijo<QAction>(v, "ComprobarEste")->trigger();

        QCOMPARE(v.En(1), (Entrada{"beta", ip, "Correo"}));
        QCOMPARE(v.f->EntradaSeleccionada(), 1);
        QCOMPARE(Hijo<VistaLista>(v, "ListView")->currentIndex().row(), 1);
        QVERIFY(Hijo<VistaLista>(v, "ListView")->hasFocus());
        QVERIFY(v.mensajes.mensajes.empty());
        QCOMPARE(v.f->windowTitle(), Reposo);
        if (respuesta) {
            QCOMPARE(v.titulos, (QStringList{Conectando.arg("beta"), Terminando.arg("beta"), Reposo}));
            QCOMPARE(LeerBytes(NombreFicheroDatos), Fichero({Tres[0], {"beta", ip, "Correo"}, Tres[2]}));
        } else {
            QCOMPARE(v.titulos, (QStringList{Conectando.arg("beta"), Reposo}));
            QCOMPARE(LeerBytes(NombreFicheroDatos), Fichero(Tres)); // saved by the next command only
        }
    }

    void comprobarSinSeleccion() {
        VentanaDePrueba v(Tres);
        Hijo<QAction>(v, "ComprobarEste")->trigger();
        QVERIFY(v.resolvedor->pedidos.empty());
        QCOMPARE(v.f->windowTitle(), QStringLiteral("Tolvena v1.2"));
    }

    // A numeric name re-checks to its own address and keeps its type.
    void comprobarNumerica() {
        VentanaDePrueba v({{"10.0.0.1", "<Host not found>", "Router"}});
        v.PulsarFila(0);
        Hijo<QAction>(v, "ComprobarEste")->trigger();
        QCOMPARE(v.En(0), (Entrada{"10.0.0.1", "10.0.0.1", "Router"}));
        QCOMPARE(v.f->EntradaSeleccionada(), 0);
        QVERIFY(v.resolvedor->pedidos.empty());
    }

    // Under sort by address the entry moves: the view scrolls to it, the selection stays at the
    // position it had, on whatever entry stands there now.
    void comprobarBajoOrdenPorIP() {
        std::vector<Entrada> entradas;
        for (int i = 10; i < 50; ++i)
            entradas.push_back({"srv" + QByteArray::number(i), "10.0.0." + QByteArray::number(i), "Web"});
        VentanaDePrueba v(entradas);
        const int columnaIP = ListaEntradas::ColIP;
        QTest::mouseClick(
            Hijo<VistaLista>(v, "ListView")->horizontalHeader()->viewport(), Qt::LeftButton, {},
            QPoint(Hijo<VistaLista>(v, "ListView")->horizontalHeader()->sectionViewportPosition(columnaIP) + 5, 5));
        QCOMPARE(v.f->Lista().ModoOrden(), Orden::PorIP);
        QCOMPARE(v.En(0).nombre, QByteArray("srv10"));

        v.resolvedor->reglas["srv10"] = {0x0A0000FE, 0}; // 10.0.0.254: now the last by address
        v.PulsarFila(0);
        Hijo<QAction>(v, "ComprobarEste")->trigger();
        const int ultima = v.f->Lista().Cuenta() - 1;
        QCOMPARE(v.En(ultima).nombre, QByteArray("srv10"));
        QCOMPARE(v.f->EntradaSeleccionada(), 0);
        QCOMPARE(v.En(0).nombre, QByteArray("srv11"));
        QCOMPARE(Hijo<VistaLista>(v, "ListView")->currentIndex().row(), 0);
        const QRect visible = Hijo<VistaLista>(v, "ListView")->viewport()->rect();
        const auto fila = [&](int pos) {
            return Hijo<VistaLista>(v, "ListView")->visualRect(v.f->Lista().index(pos, columnaIP));
        };
        QVERIFY(visible.intersects(fila(ultima)));
        QVERIFY(!visible.intersects(fila(0)));
    }

    // The list shrank during the wait: the remembered position names no entry, nothing is selected
    // there (the stored entry keeps the highlight the lookup gave it).
    void comprobarPosicionQueYaNoExiste() {
        VentanaDePrueba v(Tres);
        v.PulsarFila(2);
        QTimer::singleShot(0, v.f.get(), [&] {
            v.f->Lista().Eliminar(0);
            v.f->Lista().Eliminar(0);
            v.resolvedor->Responder("gamma", 0x0A000007);
        });
        Hijo<QAction>(v, "ComprobarEste")->trigger();
        QCOMPARE(v.f->Lista().Cuenta(), 1);
        QCOMPARE(v.En(0), (Entrada{"gamma", "10.0.0.7", "Base"}));
        QCOMPARE(v.f->EntradaSeleccionada(), 0);
        QCOMPARE(Hijo<VistaLista>(v, "ListView")->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(Hijo<VistaLista>(v, "ListView")->currentIndex().row(), 0);
        QVERIFY(Hijo<VistaLista>(v, "ListView")->hasFocus());
    }

    // A save that fails inside the host-resolved handler is reported as the file error it is, not
    // as a failed connection; the entry keeps the address found, and the next save writes it.
    void guardarFallaAlResolver_data() {
        QTest::addColumn<bool>("comprobando");
        QTest::newRow("al añadir") << false;
        QTest::newRow("al comprobar") << true;
    }
    void guardarFallaAlResolver() {
        QFETCH(bool, comprobando);
        VentanaDePrueba v(Tres);
        v.resolvedor->reglas["delta"] = {0x0A000009, 0};
        v.resolvedor->reglas["beta"] = {0x0A000005, 0};
        const Entrada esperada =
            comprobando ? Entrada{"beta", "10.0.0.5", "Correo"} : Entrada{"delta", "10.0.0.9", "Web"};
        Hijo<QComboBox>(v, "ComboBoxTipo")->setEditText(QStringLiteral("Web"));
        v.titulos.clear();
        {
            LimiteTamano limite(10);
            if (comprobando) {
                v.PulsarFila(1);
                v.titulos.clear();
                Hijo<QAction>(v, "ComprobarEste")->trigger();
            } else {
                v.Anadir(QStringLiteral("delta"));
            }
        }
        QCOMPARE(v.mensajes.mensajes.size(), size_t(1));
        const Dialogos::Mensaje& m = v.mensajes.mensajes.front();
        QCOMPARE(m.titulo, QStringLiteral("Tolvena"));
        QCOMPARE(m.icono, Dialogos::Icono::Error);
        QCOMPARE(m.texto, ConFichero(QStringLiteral("I/O error %1.").arg(EFBIG), NombreFicheroDatos));
        QCOMPARE(m.dueno, v.f.get());
        QCOMPARE(v.En(v.f->Lista().PosicionDe(esperada.nombre)), esperada);
        QCOMPARE(LeerBytes(NombreFicheroDatos), Fichero(Tres)); // the old file whole
        const QString host = QString::fromLatin1(esperada.nombre);
        QCOMPARE(v.titulos, (QStringList{Conectando.arg(host), Terminando.arg(host), Reposo}));

        // The next command that saves writes it.
        v.f->ListViewColumnClick(ListaEntradas::ColIP);
        QVERIFY(LeerBytes(NombreFicheroDatos).contains(esperada.nombre + "\r\n" + esperada.ip + "\r\n"));
        QCOMPARE(v.mensajes.mensajes.size(), size_t(1));
    }

    // A change made to the file by others while a lookup waits is loaded when the answer comes,
    // before the entry joins the list, and not during the wait. A placeholder not yet saved gives way
    // to the file's content at the next change.
    void cambioDeFueraDuranteLaConsulta_data() {
        QTest::addColumn<bool>("comprobando");
        QTest::newRow("al añadir") << false;
        QTest::newRow("al comprobar, sin respuesta") << true;
    }
    void cambioDeFueraDuranteLaConsulta() {
        QFETCH(bool, comprobando);
        VentanaDePrueba v(Tres);
        const std::vector<Entrada> deFuera = {
            Tres[0], {"beta", "10.0.0.44", "Correo"}, Tres[2], {"zeta", "10.0.0.8", "Web"}};
        QList<QByteArray> duranteLaEspera;
        QTimer::singleShot(0, v.f.get(), [&] {
            EscribirBytes(NombreFicheroDatos, Fichero(deFuera));
            QTest::qWait(3 * VigilanciaDatos::IntervaloMs);
            duranteLaEspera = Nombres(v.f->Lista());
            if (comprobando)
                v.resolvedor->Responder("beta", std::nullopt);
            else
                v.resolvedor->Responder("delta", 0x0A000009);
        });
        if (comprobando) {
            v.PulsarFila(1);
            Hijo<QAction>(v, "ComprobarEste")->trigger();
        } else {
            v.Anadir(QStringLiteral("delta"));
        }
        QCOMPARE(duranteLaEspera, (QList<QByteArray>{"alfa", "beta", "gamma"}));
        QVERIFY(v.mensajes.mensajes.empty());
        if (comprobando) {
            QCOMPARE(Nombres(v.f->Lista()), (QList<QByteArray>{"alfa", "beta", "gamma", "zeta"}));
            QCOMPARE(v.En(1).ip, QByteArray("<Host not found>"));
            QCOMPARE(LeerBytes(NombreFicheroDatos), Fichero(deFuera));
            EscribirBytes(NombreFicheroDatos, Fichero(Tres));
            QTRY_COMPARE(Nombres(v.f->Lista()), (QList<QByteArray>{"alfa", "beta", "gamma"}));
            QCOMPARE(v.En(1), Tres[1]);
            QCOMPARE(v.f->EntradaSeleccionada(), 1);
        } else {
            QCOMPARE(Nombres(v.f->Lista()), (QList<QByteArray>{"alfa", "beta", "delta", "gamma", "zeta"}));
            QCOMPARE(v.En(1).ip, QByteArray("10.0.0.44"));
            QCOMPARE(
                LeerBytes(NombreFicheroDatos),
                Fichero({deFuera[0], deFuera[1], {"delta", "10.0.0.9", "Escoja Tipo..."}, deFuera[2], deFuera[3]}));
            QCOMPARE(v.f->EntradaSeleccionada(), 2);
        }
    }

    // Closing during a wait takes effect after the lookup and the command's routine that ends it,
    // the failure box included.
    void cierreDuranteLaEspera_data() {
        QTest::addColumn<bool>("resuelve");
        QTest::newRow("resuelve") << true;
        QTest::newRow("falla") << false;
    }
    void cierreDuranteLaEspera() {
        QFETCH(bool, resuelve);
        VentanaDePrueba v;
        bool visibleEnElMensaje = false;
        const Dialogos::ObservadorTemporal modal([&](const Dialogos::Mensaje&) {
            QEventLoop modal; // what a modal box does meanwhile
            QTimer::singleShot(30, &modal, &QEventLoop::quit);
            modal.exec();
            visibleEnElMensaje = v.f->isVisible();
        });
        bool visibleTrasCerrar = false;
        Hijo<QLineEdit>(v, "editNombreServidor")->setText(QStringLiteral("delta"));
        // Clicked from a running event loop, as a user's click would be; closed during the wait.
        QTimer::singleShot(0, v.f.get(), [&] {
            QTimer::singleShot(0, v.f.get(), [&] {
                v.f->close();
                visibleTrasCerrar = v.f->isVisible();
                v.resolvedor->Responder("delta", resuelve ? std::optional<quint32>(0x0A000009) : std::nullopt);
            });
            QTest::mouseClick(Hijo<QPushButton>(v, "btnAnadir"), Qt::LeftButton);
        });
        QTRY_VERIFY(!v.f->isVisible());
        QVERIFY(visibleTrasCerrar);
        if (resuelve) {
            QCOMPARE(LeerBytes(NombreFicheroDatos), Fichero({{"delta", "10.0.0.9", "Escoja Tipo..."}}));
        } else {
            QVERIFY(visibleEnElMensaje);
        }
    }
};

QTEST_MAIN(PruebaAnadir)
#include "tst_anadir.moc"
