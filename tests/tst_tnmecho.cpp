// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/TextoDireccion.h"
#include "platform/TNMEcho.h"
#include "support/ResolvedorDePrueba.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <memory>
#include <stdexcept>

namespace {

constexpr quint32 DireccionLocal = 0x7F000001;

// Runs `cuerpo` as an event handler of a running event loop, the way a click would run a command.
template <typename F> void ComoManejadorDeEvento(F cuerpo) {
    // Blocks until cuerpo has returned, which is why capturing by reference is fine. cuerpo must
    // not let an exception out: quit() would be skipped and the exception would pass through Qt's
    // event loop.
    QEventLoop bucle;
    QTimer::singleShot(0, &bucle, [&] {
        cuerpo();
        bucle.quit();
    });
    bucle.exec();
}

} // namespace

class PruebaTNMEcho : public QObject {
    Q_OBJECT

private:
    // Shared with the components under test. The test keeps its own hold to set rules and to read
    // which names were asked.
    std::shared_ptr<ResolvedorDePrueba> resolvedor_;

    std::unique_ptr<TNMEcho> NuevoEcho(QStringList* registro = nullptr, const QString& nombre = QString()) {
        auto echo = std::make_unique<TNMEcho>();
        echo->SetResolvedor(resolvedor_);
        if (registro)
            echo->OnHostResolved = [registro, nombre](TNMEcho* e) {
                const QString ip = QString::fromLatin1(e->RemoteIP());
                registro->append(nombre.isEmpty() ? ip : nombre + QLatin1Char(' ') + ip);
            };
        return echo;
    }

private slots:
    void init() { resolvedor_ = std::make_shared<ResolvedorDePrueba>(); }
    // The count of waits is shared by all components. A wait left open by a failure, a timeout or
    // an exception would show up here and be blamed on the right test.
    void cleanup() { QCOMPARE(TNMEcho::EsperasActivas(), 0); }

    // A numeric host text resolves to its own address at once, with the host-resolved event.
    void numericaResuelveASiMisma_data() {
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("10.0.0.1") << QByteArray("10.0.0.1") << QStringLiteral("10.0.0.1");
        QTest::newRow("127.1") << QByteArray("127.1") << QStringLiteral("127.0.0.1");
        QTest::newRow("0x7f.1") << QByteArray("0x7f.1") << QStringLiteral("127.0.0.1");
    }
    void numericaResuelveASiMisma() {
        QFETCH(QByteArray, host);
        QFETCH(QString, esperado);
        QStringList registro;
        auto echo = NuevoEcho(&registro);
        echo->Host = host;
        echo->ResolveRemoteHost();
        // Compared as soon as the call returns, without running the event loop, so the event came
        // from inside the call.
        QCOMPARE(registro, QStringList{esperado});
        QVERIFY(resolvedor_->pedidos.empty());
    }

    // The all-ones value is inet_addr's error value: it is asked of the name service like a name.
    void todosUnosVaAlServicio_data() {
        QTest::addColumn<QByteArray>("host");
        // Four spellings of the same 32 bits: dotted, decimal, hexadecimal and octal.
        for (const char* h : {"255.255.255.255", "4294967295", "0xffffffff", "0377.0377.0377.0377"})
            QTest::newRow(h) << QByteArray(h);
    }
    void todosUnosVaAlServicio() {
        QFETCH(QByteArray, host);
        // In a rule the first value is the answer and the second the delay in milliseconds.
        resolvedor_->reglas[host] = {0xFFFFFFFF, 0};
        QStringList registro;
        auto echo = NuevoEcho(&registro);
        echo->Host = host;
        echo->ResolveRemoteHost();
        // The service gets the text as it was typed, not its dotted form.
        QCOMPARE(resolvedor_->pedidos, std::vector<QByteArray>{host});
        QCOMPARE(registro, QStringList{QStringLiteral("255.255.255.255")});
    }

    // The address kept of a whole answer: its first IPv4, or else its first IPv6, in its text form.
    void direccionElegida_data() {
        QTest::addColumn<QByteArrayList>("respuesta");
        QTest::addColumn<QByteArray>("guardada"); // empty: the lookup fails
        QTest::newRow("solo IPv4") << QByteArrayList{"192.0.2.1"} << QByteArray("192.0.2.1");
        QTest::newRow("solo IPv6") << QByteArrayList{"2001:db8::5"} << QByteArray("2001:db8::5");
        QTest::newRow("IPv4, luego IPv6") << QByteArrayList{"192.0.2.1", "2001:db8::5"} << QByteArray("192.0.2.1");
        QTest::newRow("IPv6, luego IPv4") << QByteArrayList{"2001:db8::5", "192.0.2.1"} << QByteArray("192.0.2.1");
        // IPv4 wins although it comes later, and among the IPv4 addresses the first in the answer
        // is taken, not the lowest.
        QTest::newRow("varias de cada") << QByteArrayList{"2001:db8::6", "2001:db8::5", "192.0.2.7", "192.0.2.1"}
                                        << QByteArray("192.0.2.7");
        QTest::newRow("varias IPv6") << QByteArrayList{"2001:db8::6", "2001:db8::5"} << QByteArray("2001:db8::6");
        QTest::newRow("escrita en otra forma") << QByteArrayList{"2001:DB8:0:0::0005"} << QByteArray("2001:db8::5");
        QTest::newRow("con zona") << QByteArrayList{"fe80::1%eth0"} << QByteArray("fe80::1%eth0");
        // An answer without addresses counts as a failed lookup.
        QTest::newRow("ninguna") << QByteArrayList{} << QByteArray();
    }
    void direccionElegida() {
        QFETCH(QByteArrayList, respuesta);
        QFETCH(QByteArray, guardada);
        Resolvedor::Direcciones direcciones;
        // Direccion() gives an optional that is read without a check, so each text in the rows has
        // to be a valid address.
        for (const QByteArray& ip : respuesta)
            direcciones.push_back(*ResolvedorDePrueba::Direccion(ip));
        resolvedor_->reglas["servidor"] = {direcciones, 0};
        QStringList registro;
        auto echo = NuevoEcho(&registro);
        echo->Host = "servidor";
        if (guardada.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(ESockError, echo->ResolveRemoteHost());
            QVERIFY(registro.isEmpty());
            return;
        }
        echo->ResolveRemoteHost();
        QCOMPARE(registro, QStringList{QString::fromLatin1(guardada)});
    }

    // A typed IPv6 address resolves to itself at once, in its text form; any other text with colons
    // goes to the name service.
    void ipv6Escrita_data() {
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<QByteArray>("guardada"); // empty: asked of the name service
        QTest::newRow("mayúsculas y grupos de ceros") << QByteArray("2001:DB8:0:0::7") << QByteArray("2001:db8::7");
        QTest::newRow("entre corchetes") << QByteArray("[2001:db8::7]") << QByteArray("2001:db8::7");
        QTest::newRow("ceros a la izquierda") << QByteArray("2001:0db8::0007") << QByteArray("2001:db8::7");
        // Two runs of two zero groups are equally long. The first becomes ::, the second stays
        // written out as 0:0.
        QTest::newRow("la racha más larga, la primera de dos iguales")
            << QByteArray("2001:db8:0:0:1:0:0:1") << QByteArray("2001:db8::1:0:0:1");
        QTest::newRow("un grupo de cero no se abrevia")
            << QByteArray("2001:db8:0:1:1:1:1:1") << QByteArray("2001:db8:0:1:1:1:1:1");
        QTest::newRow("bucle local") << QByteArray("0:0:0:0:0:0:0:1") << QByteArray("::1");
        QTest::newRow("zona") << QByteArray("fe80::1%eth0") << QByteArray("fe80::1%eth0");
        QTest::newRow("zona entre corchetes") << QByteArray("[FE80::1%eth0]") << QByteArray("fe80::1%eth0");
        QTest::newRow("IPv4 dentro") << QByteArray("::ffff:192.0.2.1") << QByteArray("::ffff:192.0.2.1");
        // C000:0201 is the bytes 192, 0, 2 and 1. An address with the ::ffff: prefix is written
        // with its last 32 bits dotted.
        QTest::newRow("IPv4 dentro, en hexadecimal")
            << QByteArray("::FFFF:C000:0201") << QByteArray("::ffff:192.0.2.1");
        // The prefix has 8 characters, and 119 more make 127, the longest text accepted.
        QTest::newRow("127 caracteres") << "fe80::1%" + QByteArray(119, 'z') << "fe80::1%" + QByteArray(119, 'z');

        QTest::newRow("corchete sin cerrar") << QByteArray("[2001:db8::7") << QByteArray();
        QTest::newRow("corchetes dobles") << QByteArray("[[::1]]") << QByteArray();
        // Brackets are for IPv6: an IPv4 address inside them is treated as a name.
        QTest::newRow("IPv4 entre corchetes") << QByteArray("[10.0.0.1]") << QByteArray();
        QTest::newRow("dos veces ::") << QByteArray("1::2::3") << QByteArray();
        QTest::newRow("grupo de cinco cifras") << QByteArray("12345::1") << QByteArray();
        // Unlike the IPv4 parser, this one does not stop at a trailing blank.
        QTest::newRow("blanco detrás") << QByteArray("2001:db8::7 ") << QByteArray();
        QTest::newRow("zona vacía") << QByteArray("fe80::1%") << QByteArray();
        QTest::newRow("zona con blanco") << QByteArray("fe80::1%a b") << QByteArray();
        QTest::newRow("puerto") << QByteArray("[2001:db8::7]:80") << QByteArray();
    }
    void ipv6Escrita() {
        QFETCH(QByteArray, host);
        QFETCH(QByteArray, guardada);
        resolvedor_->otros = ResolvedorDePrueba::Regla{}; // the name service knows no such name
        QStringList registro;
        auto echo = NuevoEcho(&registro);
        echo->Host = host;
        if (guardada.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(ESockError, echo->ResolveRemoteHost());
            // The text went to the service once and unchanged, brackets and blanks included,
            // before the call failed.
            QCOMPARE(resolvedor_->pedidos, std::vector<QByteArray>{host});
            return;
        }
        echo->ResolveRemoteHost();
        QCOMPARE(registro, QStringList{QString::fromLatin1(guardada)});
        QVERIFY(resolvedor_->pedidos.empty());
    }

    // Past 127 characters a typed IPv6 address fails like any host text, asking nobody.
    void ipv6DemasiadoLarga() {
        auto echo = NuevoEcho();
        // 8 and 120 make 128 characters, one past the limit.
        echo->Host = "fe80::1%" + QByteArray(120, 'z');
        QVERIFY_THROWS_EXCEPTION(ESockError, echo->ResolveRemoteHost());
        QVERIFY(resolvedor_->pedidos.empty());
    }

    void resolvedorDelSistema_data() {
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<bool>("resuelve");
        QTest::newRow("localhost") << QByteArray("localhost") << true;
        // "lºcalhost": found only if the name goes out in its IDNA form, which folds º to o.
        QTest::newRow("no ASCII") << QByteArray("l\272calhost") << true;
        // The .invalid domain is reserved, so the lookup is sure to find no address.
        QTest::newRow(".invalid") << QByteArray("tolvena-no-existe.invalid") << false;
        QTest::newRow("no ASCII .invalid") << QByteArray("tolvena-\361and\372.invalid") << false;
        QTest::newRow("blancos") << QByteArray("   ") << false;
    }
    void resolvedorDelSistema() {
        QFETCH(QByteArray, host);
        QFETCH(bool, resuelve);
        // A component of its own with the system's resolver; the fake one takes no part in this
        // test.
        TNMEcho echo;
        echo.SetResolvedor(ResolvedorDelSistema());
        echo.Host = host;
        QByteArray ip;
        bool esperaba = false;
        echo.OnHostResolved = [&](TNMEcho* e) {
            ip = e->RemoteIP();
            // The wait still counts while the handler runs. It is over by the time
            // ResolveRemoteHost() returns.
            esperaba = TNMEcho::EsperasActivas() == 1;
        };
        try {
            echo.ResolveRemoteHost();
            // Reaching this line means the lookup succeeded. For a row that should fail, the
            // message shows the address found.
            QVERIFY2(resuelve, ip.constData());
            // The first address of the answer; localhost is on the loopback network.
            const std::optional<quint32> direccion = AnalizarDireccionIPv4(ip);
            // The top byte is the first part, so any 127.x.x.x passes, not just 127.0.0.1.
            QVERIFY(direccion && *direccion >> 24 == 127);
            QCOMPARE(DireccionPunteada(*direccion), ip);
            QVERIFY(esperaba);
        } catch (const ESockError& e) {
            QVERIFY(!resuelve);
            // QCOMPARE compares C strings by content, not by pointer.
            QCOMPARE(e.what(), "Host Lookup Failed");
            // The handler does not run for a failed lookup, so ip was not filled.
            QVERIFY(ip.isEmpty());
        }
        QVERIFY(!echo.Consultando());
    }

    // A name with IPv6 addresses only gets one of them, where the machine's hosts file has such a
    // name (Debian's gives ip6-localhost ::1).
    void resolvedorDelSistemaIPv6() {
        const QByteArray nombre = "ip6-localhost";
        QFile hosts(QStringLiteral("/etc/hosts"));
        QByteArrayList direcciones;
        if (hosts.open(QIODevice::ReadOnly))
            for (QByteArray linea : hosts.readAll().split('\n')) {
                // Drops a comment, whether it takes up the whole line or follows an entry.
                linea.truncate(linea.indexOf('#') < 0 ? linea.size() : linea.indexOf('#'));
                const QByteArrayList campos = linea.simplified().split(' ');
                // The first field is the address and the rest are its names. Lines left empty
                // yield a single empty field and are passed over.
                if (campos.size() > 1 && campos.mid(1).contains(nombre))
                    direcciones << campos[0];
            }
        QByteArrayList esperadas;
        for (const QByteArray& d : direcciones)
            if (const std::optional<DireccionIPv6> v6 = AnalizarDireccionIPv6(d))
                esperadas << TextoDireccionIPv6(*v6);
        if (esperadas.isEmpty() || esperadas.size() != direcciones.size())
            QSKIP("the hosts file gives ip6-localhost no IPv6-only answer");
        TNMEcho echo;
        echo.SetResolvedor(ResolvedorDelSistema());
        echo.Host = nombre;
        echo.ResolveRemoteHost();
        // Which of several addresses comes first is up to the system, so one of them is enough.
        QVERIFY2(esperadas.contains(echo.RemoteIP()), echo.RemoteIP().constData());
    }

    // The limit on the host text, tested at both sides: 127 characters go to the service and 128
    // fail before it is asked.
    void hostDemasiadoLargo() {
        auto echo = NuevoEcho();
        resolvedor_->reglas[QByteArray(127, 'a')] = {DireccionLocal, 0};
        echo->Host = QByteArray(127, 'a');
        echo->ResolveRemoteHost();
        QCOMPARE(echo->RemoteIP(), QByteArray("127.0.0.1"));

        echo->Host = QByteArray(128, 'a');
        QVERIFY_THROWS_EXCEPTION(ESockError, echo->ResolveRemoteHost());
        // Still the one question from the 127-character name.
        QCOMPARE(resolvedor_->pedidos.size(), size_t(1));
        // The failed call also cleared the address left by the successful one before it.
        QVERIFY(echo->RemoteIP().isEmpty());
    }

    void servicioQueNoEmpieza() {
        // The resolver refuses to start the lookup. The component must not be left as if it were
        // waiting.
        resolvedor_->rechazar = true;
        auto echo = NuevoEcho();
        echo->Host = "servidor";
        QVERIFY_THROWS_EXCEPTION(ESockError, echo->ResolveRemoteHost());
        QVERIFY(!echo->Consultando());
    }

    void fallaLaConsulta() {
        // An answer of nullopt, here after 5 ms, stands for a name that was not found.
        resolvedor_->reglas["servidor"] = {std::nullopt, 5};
        QStringList registro;
        auto echo = NuevoEcho(&registro);
        echo->Host = "servidor";
        QVERIFY_THROWS_EXCEPTION(ESockError, echo->ResolveRemoteHost());
        QVERIFY(registro.isEmpty());
    }

    // An exception from the host-resolved handler leaves the call and leaves the component usable.
    void manejadorQueLanza_data() {
        QTest::addColumn<QByteArray>("host");
        QTest::newRow("nombre") << QByteArray("servidor");
        QTest::newRow("numérica") << QByteArray("10.0.0.1");
    }
    // The two rows take different paths: the name goes through a wait, while the numeric address
    // calls the handler without asking the service. The exception has to come out of both.
    void manejadorQueLanza() {
        QFETCH(QByteArray, host);
        resolvedor_->reglas["servidor"] = {DireccionLocal, 0};
        auto echo = NuevoEcho();
        echo->OnHostResolved = [](TNMEcho*) { throw std::runtime_error("disco lleno"); };
        echo->Host = host;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, echo->ResolveRemoteHost());
        QVERIFY(!echo->Consultando());
        QCOMPARE(TNMEcho::EsperasActivas(), 0);

        echo->OnHostResolved = nullptr;
        // The same component and the same host again, now without a handler that throws.
        echo->ResolveRemoteHost();
        QVERIFY(!echo->RemoteIP().isEmpty());
    }

    // A lookup that starts inside another's wait ends first, even when the outer answer came first.
    void anidadasTerminanDesdeDentro() {
        QStringList registro;
        auto exterior = NuevoEcho(&registro, QStringLiteral("exterior"));
        auto interior = NuevoEcho(&registro, QStringLiteral("interior"));
        TNMEcho testigo; // takes part in no lookup, still hears the end of all waits
        int avisos = 0;
        connect(&testigo, &TNMEcho::TodasLasEsperasTerminadas, this, [&] { ++avisos; });

        ComoManejadorDeEvento([&] {
            // Queued before the outer lookup starts, so it fires inside that lookup's wait.
            QTimer::singleShot(0, [&] {
                QVERIFY(exterior->Consultando());
                // 0x0A000001 is 10.0.0.1. The outer lookup has its answer from here on but cannot
                // return: its call lies below the inner one on the stack.
                QVERIFY(resolvedor_->Responder("a", 0x0A000001));
                QTimer::singleShot(10, [&] { resolvedor_->Responder("b", 0x0A000002); });
                interior->Host = "b";
                interior->ResolveRemoteHost();
                registro.append(QStringLiteral("interior vuelve"));
                // The inner wait is over and the outer one still counts, so no end has been
                // announced.
                QCOMPARE(TNMEcho::EsperasActivas(), 1);
                QCOMPARE(avisos, 0);
            });
            exterior->Host = "a";
            exterior->ResolveRemoteHost();
            registro.append(QStringLiteral("exterior vuelve"));
        });
        // The inner call reports and returns first, although its answer came about 10 ms after the
        // outer one's.
        QCOMPARE(registro,
                 (QStringList{"interior 10.0.0.2", "interior vuelve", "exterior 10.0.0.1", "exterior vuelve"}));
        QTRY_COMPARE(avisos, 1);
        // Gives a second announcement time to arrive; there must be just one for the whole nest.
        QTest::qWait(20);
        QCOMPARE(avisos, 1);
    }

    // The component serves one lookup at a time: a second call during the wait fails on its own.
    void segundaConsultaDuranteLaEspera() {
        QStringList registro;
        auto echo = NuevoEcho(&registro);
        bool rechazada = false;
        // Fires inside the wait of the call further down. The exception is caught here because it
        // must not leave an event handler.
        QTimer::singleShot(0, [&] {
            try {
                echo->ResolveRemoteHost();
            } catch (const ESockError&) {
                rechazada = true;
            }
            // Lets the first lookup finish, which the refused call has not disturbed.
            resolvedor_->Responder("a", DireccionLocal);
        });
        echo->Host = "a";
        echo->ResolveRemoteHost();
        QVERIFY(rechazada);
        QCOMPARE(resolvedor_->pedidos.size(), size_t(1));
        QCOMPARE(registro, QStringList{QStringLiteral("127.0.0.1")});
    }

    // The end of all waits is announced once the command that ran the lookup has finished, not
    // inside a loop it opens afterwards (the failure routine's message box).
    void avisoTrasElComando() {
        resolvedor_->reglas["servidor"] = {std::nullopt, 0};
        auto echo = NuevoEcho();
        int avisos = 0;
        connect(echo.get(), &TNMEcho::TodasLasEsperasTerminadas, this, [&] { ++avisos; });
        // Starts at -1 so that a body that stopped early is not taken for a count of zero.
        int avisosDuranteElMensaje = -1;
        ComoManejadorDeEvento([&] {
            echo->Host = "servidor";
            QVERIFY_THROWS_EXCEPTION(ESockError, echo->ResolveRemoteHost());
            // Stands in for the message box: 30 ms of event loop, enough for an announcement
            // queued too early to be delivered.
            QEventLoop mensaje;
            QTimer::singleShot(30, &mensaje, &QEventLoop::quit);
            mensaje.exec();
            avisosDuranteElMensaje = avisos;
        });
        QCOMPARE(avisosDuranteElMensaje, 0);
        // Once the command has returned, the event loop delivers the single announcement.
        QTRY_COMPARE(avisos, 1);
    }

    // A stale answer (its lookup ran out of time) does not end a later lookup of the component.
    void limiteDeTiempo() {
        auto echo = NuevoEcho();
        // No rule exists for this name, so the question stays open and the 20 ms limit ends the
        // call with an exception.
        echo->TimeOut = 20;
        echo->Host = "lento";
        QVERIFY_THROWS_EXCEPTION(ESockError, echo->ResolveRemoteHost());

        // With 0 the second lookup outlasts the 30 ms it has to wait below.
        echo->TimeOut = 0;
        QTimer::singleShot(0, [&] {
            resolvedor_->Responder("lento", 0x0A000001); // the first lookup's answer, too late
            QTimer::singleShot(30, [&] {
                // Still waiting 30 ms after the stale answer, which shows that it was not taken
                // for this lookup's.
                QVERIFY(echo->Consultando());
                resolvedor_->Responder("lento", 0x0A000002);
            });
        });
        echo->ResolveRemoteHost();
        QCOMPARE(echo->RemoteIP(), QByteArray("10.0.0.2"));
    }

    // The component destroyed while its lookup waits: the call ends as a failure.
    void destruidoDuranteLaEspera() {
        auto echo = NuevoEcho();
        // The call goes through a plain pointer because echo is emptied while it runs. After the
        // call the pointer is dangling and is not used again.
        TNMEcho* crudo = echo.get();
        crudo->Host = "servidor";
        QTimer::singleShot(10, [&] { echo.reset(); });
        QVERIFY_THROWS_EXCEPTION(ESockError, crudo->ResolveRemoteHost());
        QVERIFY(!echo);
        // The resolver still holds the question: destroying the component does not withdraw it.
        QCOMPARE(resolvedor_->Pendientes(), 1);
        QVERIFY(resolvedor_->Responder("servidor", DireccionLocal)); // dropped with its component
        // Runs the event loop so that a late delivery to the destroyed component would happen
        // within this test.
        QTest::qWait(10);
    }

    // The worker's answer for a destroyed component is dropped, whenever it arrives.
    void resolvedorDelSistemaTrasDestruir() {
        // Repeated because the worker's answer and the destruction race; several rounds give
        // different orders a chance.
        for (int i = 0; i < 20; ++i) {
            auto echo = std::make_unique<TNMEcho>();
            echo->SetResolvedor(ResolvedorDelSistema());
            echo->Host = "localhost";
            TNMEcho* crudo = echo.get();
            QTimer::singleShot(0, [&] { echo.reset(); });
            // Either outcome is accepted. The answer may arrive before the component goes, or the
            // call may fail because it went.
            try {
                crudo->ResolveRemoteHost();
            } catch (const ESockError&) {
            }
            // If the call returned before the timer fired, this lets it fire now. The timer refers
            // to the local echo, so it has to run before the round ends.
            QTest::qWait(0);
            QVERIFY(!echo);
        }
        // Time for the workers' last answers to come in while there is still an event loop to
        // receive them.
        QTest::qWait(100);
    }

    // The wait sleeps until something arrives: over 300 ms with nothing to do, the event loop wakes
    // a handful of times, where sleeping 2 ms at a time would wake about 150 times.
    void esperaSinSondeo() {
        resolvedor_->reglas["lento"] = {DireccionLocal, 300};
        auto echo = NuevoEcho();
        int despertares = 0;
        auto* despachador = QAbstractEventDispatcher::instance();
        // The dispatcher emits awake each time the event loop comes back from sleeping, so the
        // count is the number of wake-ups.
        const auto conexion = connect(despachador, &QAbstractEventDispatcher::awake, this, [&] { ++despertares; });
        echo->Host = "lento";
        echo->ResolveRemoteHost();
        // Disconnected right after the lookup, so wake-ups from elsewhere are not counted.
        disconnect(conexion);
        QCOMPARE(echo->RemoteIP(), QByteArray("127.0.0.1"));
        // The limit of 20 leaves room for a few unrelated events and is still far below what
        // polling would reach. The message gives the number counted.
        QVERIFY2(despertares < 20, QByteArray::number(despertares).constData());
    }

    // A default resolver put in place while another is gives that one back when it goes, and the
    // system's comes back after the outermost.
    void resolvedoresPorDefectoAnidados() {
        const auto nuevo = [] {
            auto r = std::make_shared<ResolvedorDePrueba>();
            r->otros = ResolvedorDePrueba::Regla{}; // fails at once
            return r;
        };
        const auto exterior = nuevo();
        const auto interior = nuevo();
        // Makes a component without setting a resolver, so it takes whichever default is in place
        // at that moment.
        const auto preguntar = [](const QByteArray& nombre) {
            TNMEcho echo;
            echo.Host = nombre;
            QVERIFY_THROWS_EXCEPTION(ESockError, echo.ResolveRemoteHost());
        };
        {
            // The object's lifetime is the replacement: it takes effect here and ends at the
            // closing brace, so the inner one goes before the outer one.
            const TNMEcho::ResolvedorTemporal fuera(exterior);
            {
                const TNMEcho::ResolvedorTemporal dentro(interior);
                preguntar("uno");
            }
            preguntar("dos");
        }
        // Outside both scopes the question goes to the system, which finds nothing under .invalid.
        // That neither fake resolver recorded it shows the default was given back.
        preguntar("tres.invalid");
        QCOMPARE(interior->pedidos, std::vector<QByteArray>{"uno"});
        QCOMPARE(exterior->pedidos, std::vector<QByteArray>{"dos"});
    }
};

// Lookups and timers need the event loop but no window system.
QTEST_GUILESS_MAIN(PruebaTNMEcho)
#include "tst_tnmecho.moc"
