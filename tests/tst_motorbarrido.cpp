// SPDX-License-Identifier: GPL-3.0-or-later
#include "checkall/LectorFicheroTemp.h"
#include "checkall/MotorBarrido.h"
#include "hostlist/DatosFichero.h"
#include "hostlist/Entrada.h"
#include "platform/Dialogos.h"
#include "platform/TNMEcho.h"
#include "support/AnfitrionDePrueba.h"
#include "support/ApoyoPruebas.h"
#include "support/EntornoDePrueba.h"
#include "support/LectorQueFalla.h"
#include "support/RegistroMensajes.h"
#include "support/ResolvedorDePrueba.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <optional>
#include <vector>

using Estado = MotorBarrido::Estado;

namespace {

// Turns a state into text so that it can be joined to an event in one line. With no default case,
// a compiler can warn when a new state is not handled.
QString NombreDe(Estado e) {
    switch (e) {
    case Estado::SinEmpezar:
        return QStringLiteral("SinEmpezar");
    case Estado::Preparando:
        return QStringLiteral("Preparando");
    case Estado::Esperando:
        return QStringLiteral("Esperando");
    case Estado::Consultando:
        return QStringLiteral("Consultando");
    case Estado::Parando:
        return QStringLiteral("Parando");
    case Estado::Terminando:
        return QStringLiteral("Terminando");
    case Estado::Terminado:
        return QStringLiteral("Terminado");
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}

// The names match those init() has answers for, and each address differs from its answer, so an
// entry that is checked counts as a change: a full sweep reports 3.
const std::vector<Entrada> Tres = {{"a", "10.0.0.1", "T1"}, {"b", "10.0.0.2", "T2"}, {"c", "10.0.0.3", "T3"}};

} // namespace

// Drives a real MotorBarrido over a test host and a test resolver and follows it through its
// signals. init() builds a fresh set for each test or row and records each end in finales_; a test
// then fills the host with Preparar, hooks into lookups, saves or messages, calls Iniciar and lets
// the event loop run until the engine is in its final state. What counts is the order of events,
// the state at each one, and that the end is told exactly once.
class PruebaMotorBarrido : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void estadosDeUnBarrido();
    void detenerDuranteUnaConsulta_data();
    void detenerDuranteUnaConsulta();
    void unSoloFinal_data();
    void unSoloFinal();

private:
    // The host holds `entradas`, saved, as the main window leaves them before a sweep.
    void Preparar(const std::vector<Entrada>& entradas);
    // Keeps the event loop turning while it waits, which the engine's timer needs to move on.
    // Returns false if the final state is not reached in ms milliseconds.
    bool Terminado(int ms = 10000) {
        return QTest::qWaitFor([this] { return motor_->EstadoActual() == Estado::Terminado; }, ms);
    }

    // Declared in the order of construction. The engine is built on the host, so both have to go
    // in reverse.
    std::unique_ptr<EntornoDePrueba> e_; // every lookup goes to e_->resolvedor
    std::unique_ptr<AnfitrionDePrueba> anfitrion_;
    std::unique_ptr<MotorBarrido> motor_;
    std::vector<ResultadoBarrido> finales_;
};

void PruebaMotorBarrido::init() {
    e_ = std::make_unique<EntornoDePrueba>();
    QVERIFY(e_->dir.Valido());
    // Default answers without a delay. A test replaces one by calling Contestar again for the same
    // name with a third argument, the delay.
    e_->resolvedor->Contestar("a", "10.0.0.11");
    e_->resolvedor->Contestar("b", "10.0.0.12");
    e_->resolvedor->Contestar("c", "10.0.0.13");
    anfitrion_ = std::make_unique<AnfitrionDePrueba>();
    motor_ = std::make_unique<MotorBarrido>(*anfitrion_);
    // Its errors shown as its window shows them.
    connect(motor_.get(), &MotorBarrido::Fallo, this,
            [](const std::exception& e) { Dialogos::ShowException(nullptr, e); });
    // QtTest uses one object for all tests and rows, so ends recorded by the previous one would
    // still be here.
    finales_.clear();
    connect(motor_.get(), &MotorBarrido::Terminado, this, [this](const ResultadoBarrido& r) { finales_.push_back(r); });
}

// The engine goes first, since it was built on the host, and the environment with the resolver
// goes last.
void PruebaMotorBarrido::cleanup() {
    motor_.reset();
    anfitrion_.reset();
    e_.reset();
}

// Fills the list and saves it, so the data file exists before the sweep and later comparisons
// start from a known content.
void PruebaMotorBarrido::Preparar(const std::vector<Entrada>& entradas) {
    for (const Entrada& e : entradas)
        anfitrion_->lista.InsertarEntrada(e.nombre, e.ip, e.tipo);
    anfitrion_->GuardarDatos();
}

// What the engine says and in which state it is, from before it starts until after it has ended.
void PruebaMotorBarrido::estadosDeUnBarrido() {
    // This saves through the host before alGuardar is set below, so the setup's own save does not
    // appear among the events.
    Preparar(Tres);
    e_->resolvedor->Contestar("b", "10.0.0.12", 350); // slow: ticks come during it
    MotorBarrido& m = *motor_;
    QCOMPARE(m.EstadoActual(), Estado::SinEmpezar);
    QVERIFY(!m.EnCurso());
    QVERIFY(!m.Temporizador()->isActive());

    QStringList sucesos;
    // Each event is noted with the state at that very moment, so the one comparison at the end
    // checks both the order of events and the states.
    const auto anotar = [&](const QString& s) { sucesos << s + QStringLiteral(", ") + NombreDe(m.EstadoActual()); };
    connect(&m, &MotorBarrido::Contadas, this, [&](int total) { anotar(QStringLiteral("contadas %1").arg(total)); });
    connect(&m, &MotorBarrido::EntradaEmpezada, this, [&](int hechas, const QByteArray& nombre) {
        anotar(QStringLiteral("empezada %1 %2").arg(hechas).arg(QString::fromLatin1(nombre)));
    });
    connect(&m, &MotorBarrido::EntradaComprobada, this,
            [&](const QByteArray& nombre, const QByteArray& antes, const QByteArray& ahora) {
                anotar(QStringLiteral("comprobada %1 %2 %3").arg(nombre, antes, ahora));
            });
    // The files are checked inside the handler, so they must be ready when the signal comes and
    // not just later. A failing check returns from the lambda before anotar, which leaves the last
    // event out of the list.
    connect(&m, &MotorBarrido::Terminado, this, [&](const ResultadoBarrido& r) {
        // Said once the list is saved and the work file gone.
        QCOMPARE(LeerBytes(NombreFicheroDatos),
                 Fichero({{"a", "10.0.0.11", "T1"}, {"b", "10.0.0.12", "T2"}, {"c", "10.0.0.13", "T3"}}));
        QVERIFY(!QFile::exists(NombreFicheroTemp));
        anotar(QStringLiteral("terminado %1 de %2, %3 cambios").arg(r.comprobadas).arg(r.total).arg(r.cambios.size()));
    });
    e_->resolvedor->alPreguntar = [&](const QByteArray& nombre) {
        anotar(QStringLiteral("pregunta ") + QString::fromLatin1(nombre));
        // The answer for b takes 350 ms, so this timer fires at 250 ms with the lookup still open.
        // It shows that events are served meanwhile and that the state stays Consultando.
        if (nombre == "b")
            QTimer::singleShot(250, &m, [&] { anotar(QStringLiteral("durante b")); });
    };
    // The last save is made while the sweep still counts as running, so the host can tell it from others.
    anfitrion_->alGuardar = [&] { anotar(QStringLiteral("guardar")); };

    // Iniciar counts and prepares before it returns but looks nothing up: the first entry begins
    // on a later tick, which is why the state is already Esperando.
    m.Iniciar();
    QCOMPARE(m.EstadoActual(), Estado::Esperando);
    QVERIFY(m.EnCurso());
    QCOMPARE(m.Temporizador()->interval(), MotorBarrido::IntervaloTicks);
    QVERIFY(m.Temporizador()->isActive());
    // The host's list is empty while the sweep runs. The entries are back by the time Terminado is
    // told.
    QCOMPARE(anfitrion_->lista.Cuenta(), 0);
    QVERIFY(Terminado());
    QVERIFY(!m.EnCurso());
    QVERIFY(!m.Temporizador()->isActive());

    // An entry is Consultando from its start to its answer and Esperando again when the result is
    // told. The line durante b stands between question and result, with no other entry started in
    // between.
    const QStringList esperados = {
        "contadas 3, Preparando",
        "empezada 1 a, Consultando",
        "pregunta a, Consultando",
        "comprobada a 10.0.0.1 10.0.0.11, Esperando",
        "empezada 2 b, Consultando",
        "pregunta b, Consultando",
        "durante b, Consultando",
        "comprobada b 10.0.0.2 10.0.0.12, Esperando",
        "empezada 3 c, Consultando",
        "pregunta c, Consultando",
        "comprobada c 10.0.0.3 10.0.0.13, Esperando",
        "guardar, Terminando",
        "terminado 3 de 3, 3 cambios, Terminado",
    };
    QCOMPARE(sucesos, esperados);
    QCOMPARE(finales_.size(), size_t(1));
    QVERIFY(e_->mensajes.mensajes.empty());

    // One sweep per engine: a second start does nothing at all.
    EscribirBytes(NombreFicheroTemp, "ajeno\r\n");
    sucesos.clear();
    m.Iniciar();
    QCOMPARE(m.EstadoActual(), Estado::Terminado);
    QVERIFY(sucesos.isEmpty());
    // A second sweep would have written its own work file over these bytes.
    QCOMPARE(LeerBytes(NombreFicheroTemp), QByteArray("ajeno\r\n"));
}

void PruebaMotorBarrido::detenerDuranteUnaConsulta_data() {
    QTest::addColumn<QByteArray>("durante");
    QTest::addColumn<bool>("avisar");
    QTest::addColumn<bool>("interrumpido");
    QTest::addColumn<int>("comprobadas");
    // Stopped at b: a and b have results, c is not asked, so 2 are checked and the sweep counts as
    // interrupted.
    QTest::newRow("una que no es la última") << QByteArray("b") << true << true << 2;
    // Its result is the last one: the sweep has every result and ends as a whole one, but quietly.
    QTest::newRow("la última, al cerrar el programa") << QByteArray("c") << false << false << 3;
}

// A stop during a lookup waits for it: the engine is Parando, ticks start nothing, a second stop
// changes nothing, and the end comes once, when the lookup does.
void PruebaMotorBarrido::detenerDuranteUnaConsulta() {
    QFETCH(QByteArray, durante);
    QFETCH(bool, avisar);
    QFETCH(bool, interrumpido);
    QFETCH(int, comprobadas);
    Preparar(Tres);
    e_->resolvedor->Contestar(durante, "10.0.0.99", 350);
    MotorBarrido& m = *motor_;
    std::vector<Estado> vistos;
    // Starts as true so that the test also fails if the first timer below never runs.
    bool tictacTrasParar = true;
    e_->resolvedor->alPreguntar = [&](const QByteArray& nombre) {
        if (nombre != durante)
            return;
        // With a delay of 0 the stop comes from the event loop, once the lookup is under way, and
        // not from inside the resolver's callback.
        QTimer::singleShot(0, &m, [&] {
            m.Detener(avisar);
            vistos.push_back(m.EstadoActual());
            tictacTrasParar = m.Temporizador()->isActive();
        });
        // At 200 ms the 350 ms lookup is still open. This call leaves the argument at its default,
        // and the end must still carry the avisar of the first call.
        QTimer::singleShot(200, &m, [&] {
            m.Detener();
            vistos.push_back(m.EstadoActual());
        });
    };
    m.Iniciar();
    QVERIFY(Terminado());
    // Two entries prove that both stops ran, and that the second found the engine still waiting
    // for the lookup.
    QCOMPARE(vistos, (std::vector<Estado>{Estado::Parando, Estado::Parando}));
    QVERIFY(!tictacTrasParar);

    std::vector<QByteArray> preguntados = {"a", "b", "c"};
    // Cuts the list to the names that should have been asked: 2 leaves a and b, 3 leaves all of
    // them.
    preguntados.resize(static_cast<size_t>(comprobadas));
    QCOMPARE(e_->resolvedor->pedidos, preguntados);
    QCOMPARE(finales_.size(), size_t(1));
    QCOMPARE(finales_[0].interrumpido, interrumpido);
    QCOMPARE(finales_[0].avisar, avisar);
    QCOMPARE(finales_[0].comprobadas, comprobadas);
    // The result in flight is kept; the entries not reached keep their old addresses.
    std::vector<Entrada> esperadas = {{"a", "10.0.0.11", "T1"}, {"b", "10.0.0.12", "T2"}, {"c", "10.0.0.13", "T3"}};
    // With b and 2 checked: a has its new address, b the late answer, and c, at index 2, its old
    // address from Tres. With c and 3 checked, no entry keeps its old one.
    for (size_t i = 0; i < esperadas.size(); ++i)
        if (esperadas[i].nombre == durante)
            esperadas[i].ip = "10.0.0.99";
        else if (i >= static_cast<size_t>(comprobadas))
            esperadas[i].ip = Tres[i].ip;
    QCOMPARE(LeerBytes(NombreFicheroDatos), Fichero(esperadas));
    QVERIFY(!QFile::exists(NombreFicheroTemp));
    QVERIFY(e_->mensajes.mensajes.empty());
}

// The ways a sweep can end. The first two are reached inside Iniciar itself, the others only after
// it has returned.
enum class Final { ListaVacia, ErrorAlPreparar, ErrorAlLeer, ParadoEntreDos, Completo };
// The test table keeps its values in QVariant, which needs the type declared. The macro has to
// stand at global scope, after the enum.
Q_DECLARE_METATYPE(Final)

void PruebaMotorBarrido::unSoloFinal_data() {
    QTest::addColumn<Final>("final");
    QTest::addColumn<int>("informes");
    QTest::addColumn<bool>("interrumpido");
    QTest::addColumn<bool>("recargada");
    QTest::newRow("lista vacía") << Final::ListaVacia << 0 << false << false;
    // The error comes before the list is given up: it still counts 3 at the end without a reload.
    QTest::newRow("error al preparar") << Final::ErrorAlPreparar << 1 << false << false;
    // Here the sweep is already under way, so the host has to load its list again to be whole.
    QTest::newRow("error al leer el temporal") << Final::ErrorAlLeer << 1 << false << true;
    QTest::newRow("parado entre dos entradas") << Final::ParadoEntreDos << 0 << true << false;
    QTest::newRow("completo") << Final::Completo << 0 << false << false;
}

// Whichever way a sweep ends, it ends once: a stop or a start asked for while its error report is
// up or once it has said it ended does nothing, and no tick comes after.
void PruebaMotorBarrido::unSoloFinal() {
    QFETCH(Final, final);
    Preparar(final == Final::ListaVacia ? std::vector<Entrada>{} : Tres);
    MotorBarrido& m = *motor_;
    std::vector<Estado> alInformar;
    std::vector<Dialogos::Mensaje> informes;
    // Runs while the error report is up: Fallo goes to ShowException, which this observer sees.
    // Stopping and starting from in here tries to make the engine end twice or begin anew.
    const Dialogos::ObservadorTemporal alInformarSePide([&](const Dialogos::Mensaje& msg) {
        informes.push_back(msg);
        alInformar.push_back(m.EstadoActual());
        m.Detener();
        m.Iniciar();
    });
    // Connected after the slot in init(), so this end is already in finales_ when the calls are
    // made; a second one would bring its size to 2.
    connect(&m, &MotorBarrido::Terminado, this, [&m] {
        m.Detener();
        m.Iniciar();
    });
    // Stays empty except in the reading error row, and its opener is in place only until the test
    // returns.
    std::optional<LectorFicheroTemp::AbridorTemporal> falla;
    switch (final) {
    case Final::ErrorAlPreparar:
        // A folder under the work file's name keeps the engine from creating that file.
        QVERIFY(QDir().mkdir(NombreFicheroTemp));
        break;
    case Final::ErrorAlLeer:
        falla.emplace(LectorQueFalla::Abridor(2)); // the second entry's name
        break;
    case Final::ParadoEntreDos:
        connect(&m, &MotorBarrido::EntradaComprobada, this, [&m](const QByteArray& nombre) {
            // Queued, so the stop runs after the handlers of a's result and before b begins. No
            // lookup is open then, unlike in detenerDuranteUnaConsulta.
            if (nombre == "a")
                QTimer::singleShot(0, &m, [&m] { m.Detener(); });
        });
        break;
    default:
        break;
    }

    m.Iniciar();
    // Read before the event loop gets a turn, so it is true only for endings reached within
    // Iniciar.
    const bool enIniciar = m.EstadoActual() == Estado::Terminado;
    QCOMPARE(enIniciar, final == Final::ListaVacia || final == Final::ErrorAlPreparar);
    QVERIFY(Terminado());
    QCOMPARE(finales_.size(), size_t(1));
    QVERIFY(!m.Temporizador()->isActive());
    QTEST(int(informes.size()), "informes");
    // Checked after the number of reports, because the loop passes without comparing anything when
    // there were none.
    for (Estado e : alInformar)
        QCOMPARE(e, Estado::Terminando);
    QTEST(finales_[0].interrumpido, "interrumpido");
    QTEST(finales_[0].recargada, "recargada");
    // The host's own count must agree with what the result says, so a reload that was not reported
    // would fail too.
    QCOMPARE(anfitrion_->recargas, finales_[0].recargada ? 1 : 0);
    // The list is whole either way.
    QCOMPARE(anfitrion_->lista.Cuenta(), final == Final::ListaVacia ? 0 : 3);
}

// QCoreApplication is enough here: timers and waits need an event loop but no window.
QTEST_GUILESS_MAIN(PruebaMotorBarrido)
#include "tst_motorbarrido.moc"
