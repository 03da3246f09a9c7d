// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CentradoEnPantalla.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {
// Long enough for a window manager to report its frame, short enough not to undo a user's move.
constexpr int EsperaMarco = 1000;
} // namespace

// Each size is halved on its own before the subtraction: a 1366-wide screen and an 801-wide window
// give 683 - 400 = 283, while halving the difference of 565 would give 282. A window larger than
// the screen gets a negative offset.
QPoint CentradoEnPantalla::PosicionCentrada(const QSize& pantalla, const QSize& exterior) {
    return {pantalla.width() / 2 - exterior.width() / 2, pantalla.height() / 2 - exterior.height() / 2};
}

void CentradoEnPantalla::Centrar(QWidget* ventana) {
    // A helper still alive from an earlier call is reused, so a window has one filter at a time.
    auto* centrado = ventana->findChild<CentradoEnPantalla*>(QString(), Qt::FindDirectChildrenOnly);
    if (centrado == nullptr)
        centrado = new CentradoEnPantalla(ventana);
    centrado->Aplicar();
}

CentradoEnPantalla::CentradoEnPantalla(QWidget* ventana) : QObject(ventana), ventana_(ventana) {
    ventana_->installEventFilter(this);
}

void CentradoEnPantalla::Aplicar() {
    const QScreen* pantalla = QGuiApplication::primaryScreen();
    if (pantalla == nullptr)
        return;
    const QRect zona = pantalla->geometry();
    // Stored before the move, because the Move event comes back through eventFilter, which would
    // centre again if the sizes differed.
    exteriorUsado_ = ventana_->frameGeometry().size();
    ventana_->move(zona.topLeft() + PosicionCentrada(zona.size(), exteriorUsado_));
}

bool CentradoEnPantalla::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto != ventana_)
        return false;
    const auto revisar = [this] {
        if (ventana_->frameGeometry().size() != exteriorUsado_)
            Aplicar();
    };
    if (evento->type() == QEvent::Show && !mostrada_) {
        mostrada_ = true;
        QTimer::singleShot(0, this, revisar);
        // Once the helper is deleted, the user can resize the window without it jumping back to
        // the centre.
        QTimer::singleShot(EsperaMarco, this, [this] { deleteLater(); });
    } else if (mostrada_ && (evento->type() == QEvent::Move || evento->type() == QEvent::Resize)) {
        revisar();
    }
    return false;
}
