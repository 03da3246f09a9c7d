#pragma once

#include "checkall/AnfitrionBarrido.h"
#include "hostlist/Entrada.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <exception>
#include <memory>
#include <vector>

class LectorFicheroTemp;
class QFrame;
class QLineEdit;
class QTimer;
class TGauge;
class TNMEcho;

// The work file of a sweep: two lines per entry, server name then type.
inline const QString NombreFicheroTemp = QStringLiteral("IP_Temp.tmp");

// The small borderless progress window that looks every entry up again, one per timer tick, and
// puts it back into the main window's list. It closes itself when the sweep ends. Escape or a
// request to close it stops the sweep.
class TfrmComprobarTodos : public QWidget {
    Q_OBJECT
public:
    static constexpr int Ancho = 307;
    static constexpr int Alto = 75;
    static constexpr int IntervaloTicks = 100; // ms
    static inline const QString TextoInicial = QStringLiteral("Comprobando:");

    // `dueno` is the main window, which owns this one; `anfitrion` is its list.
    TfrmComprobarTodos(QWidget* dueno, AnfitrionBarrido& anfitrion);
    ~TfrmComprobarTodos() override;

    // Builds the work file, empties the list and starts the ticks. Once per window, after show().
    void IniciarComprobacion();
    // From IniciarComprobacion until the sweep has ended, well or not.
    bool EnCurso() const { return enCurso_; }
    // Stops the sweep: no further entry starts, the lookup in flight ends and its result is kept,
    // the entries not yet put back return as they were when the sweep began, the list is saved, the
    // work file deleted and the window released. With a lookup in flight this happens when it ends.
    // `avisar` false: the program is ending and wants no summary.
    void Detener(bool avisar = true);

    // Controls, public so tests can look at them.
    QFrame* Bevel1 = nullptr;
    QLineEdit* EditComprobando = nullptr;
    QTimer* Timer = nullptr;
    TNMEcho* Echo2 = nullptr;
    QFrame* Panel1 = nullptr;
    QFrame* Bevel3 = nullptr;
    QFrame* Bevel2 = nullptr;
    TGauge* ProgressBar = nullptr;

    // Event handlers.
    void FormCreate();
    void TimerTimer();
    void Echo2HostResolved(TNMEcho* sender);
    void RegistrarFallo();
    void EditComprobandoMouseDown(QObject* sender, Qt::MouseButton boton, Qt::MouseButtons estado, QPoint pos);
    void ArrastrarVentana();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void CrearControles();
    void Registrar(const QByteArray& nombre, const QByteArray& ip);
    void TrasRegistrar(bool borrarFicheroTemp);
    void Finalizar(bool borrarFicheroTemp);
    void Detenerse();
    void TerminarConError(const std::exception& e);
    void Liberar();

    // The sweep this window carries.
    struct Barrido {
        bool ocupado = false;     // a lookup of the sweep is waiting; ticks meanwhile return at once
        bool ultimoLeido = false; // the entry being looked up is the last pair of the work file
        qint32 totalEntradas = 0;
        qint32 entradasHechas = 0; // entries started so far
        std::unique_ptr<LectorFicheroTemp> ficheroTemp;
        QByteArray tipoActual;
        // The list as saved when the sweep began, in the work file's order: the addresses to
        // compare with, and what a stop puts back.
        std::vector<Entrada> alEmpezar;
        bool detener = false; // a stop was asked for; it waits for the lookup in flight
        bool avisar = true;
        ResultadoBarrido resultado;
    };

    AnfitrionBarrido& anfitrion_;
    Barrido b_;
    bool iniciada_ = false;
    bool enCurso_ = false;
    bool listaVaciada_ = false;
    bool resultadoRegistrado_ = false;
    bool terminando_ = false; // the sweep is ending; nothing may end it a second time

    // Dragging by hand, where the platform cannot move the window itself.
    bool arrastrando_ = false;
    QPoint origenPuntero_;
    QPoint origenVentana_;
};
