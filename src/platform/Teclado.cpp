// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Teclado.h"

#include "hostlist/Ansi.h"

#include <QAbstractButton>
#include <QKeyEvent>

// Maps a key press to the code-page byte it types, and lets Enter click a button through an event
// filter that the button owns. Both halves take Return and keypad Enter alike.
int CaracterTecleado(const QKeyEvent* evento) {
    const int tecla = evento->key();
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)
        return evento->modifiers() & Qt::ControlModifier ? CaracterCtrlEnter : CaracterEnter;
    if (tecla == Qt::Key_Tab || tecla == Qt::Key_Backtab || tecla == Qt::Key_Delete ||
        (evento->modifiers() & Qt::AltModifier))
        return -1;
    if (evento->text().isEmpty())
        return -1;
    // The unsigned cast keeps byte 0xFF (ÿ) at 255; as a signed char it would read as -1, the
    // answer for no character.
    return static_cast<unsigned char>(UnicodeAAnsi(evento->text().left(1)).at(0));
}

namespace {

class FiltroEnter : public QObject {
public:
    explicit FiltroEnter(QAbstractButton* boton) : QObject(boton), boton_(boton) {}

    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (objeto != boton_ || evento->type() != QEvent::KeyPress)
            return false;
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        // Keypad Enter carries KeypadModifier, so that one is masked out.
        if ((tecla->key() != Qt::Key_Return && tecla->key() != Qt::Key_Enter) ||
            (tecla->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // Auto-repeat is swallowed without a click, so holding Enter clicks once.
        if (!tecla->isAutoRepeat())
            boton_->click();
        return true;
    }

private:
    QAbstractButton* boton_;
};

} // namespace

void EnterPulsaBoton(QAbstractButton* boton) {
    boton->installEventFilter(new FiltroEnter(boton));
}
