// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "checkall/ResultadoBarrido.h"
#include "hostlist/Entrada.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <exception>
#include <memory>
#include <vector>

class AnfitrionBarrido;
class LectorFicheroTemp;
class QTimer;
class TNMEcho;

// The work file of a sweep: two lines per entry, server name then type.
inline const QString NombreFicheroTemp = QStringLiteral("IP_Temp.tmp");

// A sweep: copies name and type of every entry of the host's data file into the work file, empties
// the list, and then, one entry per timer tick, looks each name up again and puts the entry back into
// the host's list with the address found. It ends once, whichever way: after the last result, when
// stopped, or on a file error; then it says so through Terminado and does nothing more. Its errors
// it tells through Fallo, for its window to show.
class MotorBarrido : public QObject {
    Q_OBJECT
public:
    static constexpr int IntervaloTicks = 100; // ms

    enum class Estado {
        SinEmpezar,  // made; Iniciar not called yet
        Preparando,  // building the work file; the list is still whole
        Esperando,   // between two entries: the next tick starts the next one
        Consultando, // a lookup waits; ticks meanwhile return at once
        Parando,     // stopped during a lookup: the sweep ends when that lookup does
        Terminando,  // ending: the work file closed, the list being saved; nothing may end it again
        Terminado,   // ended, well or not
    };

    // `anfitrion` holds the list, and outlives the sweep.
    explicit MotorBarrido(AnfitrionBarrido& anfitrion, QObject* parent = nullptr);
    ~MotorBarrido() override;

    // Builds the work file, empties the list and starts the ticks. Once per engine.
    void Iniciar();
    // Stops the sweep: no further entry starts, the lookup in flight ends and its result is kept,
    // the entries not yet put back return as they were when the sweep began, the list is saved and
    // the work file deleted. With a lookup in flight this happens when it ends. `avisar` false: the
    // program is ending and wants no summary.
    void Detener(bool avisar = true);

    Estado EstadoActual() const { return estado_; }
    // From Iniciar until Terminado has been said.
    bool EnCurso() const { return estado_ != Estado::SinEmpezar && estado_ != Estado::Terminado; }

    // The pace and the lookup component, for those who look at them.
    QTimer* Temporizador() const { return timer_; }
    TNMEcho* Echo() const { return echo_; }

signals:
    // The work file holds `total` entries.
    void Contadas(int total);
    // The `hechas`-th entry's lookup starts.
    void EntradaEmpezada(int hechas, const QByteArray& nombre);
    // An entry is back in the list with the address its lookup gave; `antes` is the one it had
    // when the sweep began.
    void EntradaComprobada(const QByteArray& nombre, const QByteArray& antes, const QByteArray& ahora);
    // An error, in the order they came, each before the sweep goes on ending: during the slots the
    // sweep is Terminando, and a stop or a start does nothing.
    void Fallo(const std::exception& error);
    // Once, at the very end, with the list saved or reloaded.
    void Terminado(const ResultadoBarrido& resultado);

private:
    enum class Motivo {
        Completo, // the last entry's result is in
        Detenido, // stopped before it
        Error,    // a file error while preparing or reading the work file
    };

    void TimerTimer();
    void EchoHostResolved(TNMEcho* sender);
    void RegistrarFallo();
    void Registrar(const QByteArray& nombre, const QByteArray& ip);
    void Terminar(Motivo motivo, const std::exception* error = nullptr);
    // Runs `paso`; what it throws is told through Fallo.
    template <typename F> void Intentar(F&& paso);

    AnfitrionBarrido& anfitrion_;
    QTimer* timer_;
    TNMEcho* echo_;
    Estado estado_ = Estado::SinEmpezar;

    bool ultimoLeido_ = false;   // the entry being looked up is the last pair of the work file
    bool ultimoFallido_ = false; // the last result was a failure: the work file stays
    qint32 totalEntradas_ = 0;
    qint32 entradasHechas_ = 0; // entries started so far
    std::unique_ptr<LectorFicheroTemp> ficheroTemp_;
    QByteArray tipoActual_;
    // The list as saved when the sweep began, in the work file's order: the addresses to compare
    // with, and what a stop puts back.
    std::vector<Entrada> alEmpezar_;
    bool avisar_ = true;
    ResultadoBarrido resultado_;
};
