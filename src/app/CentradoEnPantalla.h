// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPoint>
#include <QSize>

class QWidget;

// Centres a window on the whole primary screen by its outer size, frame and caption included.
// The frame is known only once the window system has decorated the window, so the window is
// centred again when its outer size first changes shortly after it is shown.
class CentradoEnPantalla : public QObject {
    Q_OBJECT
public:
    // Position of the outer top-left corner, screen-relative: each half is an integer division.
    static QPoint PosicionCentrada(const QSize& pantalla, const QSize& exterior);

    // Centres now; the object lives as a child of the window until the first show has settled.
    static void Centrar(QWidget* ventana);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    explicit CentradoEnPantalla(QWidget* ventana);
    void Aplicar();

    QWidget* ventana_;
    QSize exteriorUsado_;
    bool mostrada_ = false;
};
