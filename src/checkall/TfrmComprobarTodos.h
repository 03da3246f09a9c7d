// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "checkall/MotorBarrido.h"

#include <QPoint>
#include <QString>
#include <QWidget>

class AnfitrionBarrido;
class QFrame;
class QLineEdit;
class QTimer;
class TGauge;
class TNMEcho;

// The small borderless progress window of a sweep: it names the server being looked up and shows
// the gauge, and goes when the sweep it carries has ended. Escape or a request to close it stops
// the sweep. The sweep itself is its MotorBarrido.
class TfrmComprobarTodos : public QWidget {
    Q_OBJECT
public:
    static constexpr int Ancho = 307;
    static constexpr int Alto = 75;
    static inline const QString TextoInicial = QStringLiteral("Comprobando:");

    // `dueno` is the main window, which owns this one and the sweep's error reports; `anfitrion` is
    // its list, for the whole sweep.
    TfrmComprobarTodos(QWidget* dueno, AnfitrionBarrido& anfitrion);
    ~TfrmComprobarTodos() override;

    MotorBarrido& Motor() const { return *motor_; }
    // Starts the sweep. Once per window, after show().
    void IniciarComprobacion() { motor_->Iniciar(); }
    bool EnCurso() const { return motor_->EnCurso(); }
    void Detener(bool avisar = true) { motor_->Detener(avisar); }

    // Controls, public so tests can look at them; the timer and the lookup component are the
    // engine's.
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
    void EditComprobandoMouseDown(QObject* sender, Qt::MouseButton boton, Qt::MouseButtons estado, QPoint pos);
    void ArrastrarVentana();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void CrearControles();
    void Conectar();

    MotorBarrido* motor_;

    // Dragging by hand, where the platform cannot move the window itself.
    bool arrastrando_ = false;
    QPoint origenPuntero_;
    QPoint origenVentana_;
};
