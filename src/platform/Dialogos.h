// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SustitucionTemporal.h"

#include <QString>

#include <exception>
#include <functional>
#include <utility>

class QWidget;

// Every message box of the program goes through here, so tests can watch and answer them.
namespace Dialogos {

enum class Icono { Advertencia, Informacion, Error, Pregunta };

struct Mensaje {
    QWidget* dueno;
    QString texto;
    QString titulo;
    Icono icono;
};

// A modal box with an OK button, owned by `dueno`.
void MessageBox(QWidget* dueno, const QString& texto, const QString& titulo, Icono icono);

// A modal question with the buttons `si` (the default) and "Cancelar": true for `si`.
bool Preguntar(QWidget* dueno, const QString& texto, const QString& titulo,
               const QString& si = QStringLiteral("Aceptar"));

// Tests: while one of these lives, no box is shown; its observer gets each message instead, questions
// too. The observer before it comes back when it goes, so a fixture inside another leaves the outer one's.
using Observador = std::function<void(const Mensaje&)>;
class ObservadorTemporal : public SustitucionTemporal<Observador> {
public:
    explicit ObservadorTemporal(Observador observador);
};

// Tests: while one of these lives, it answers the questions an observer sees (the default button when
// none does).
using Respondedor = std::function<bool(const Mensaje&)>;
class RespondedorTemporal : public SustitucionTemporal<Respondedor> {
public:
    explicit RespondedorTemporal(Respondedor respondedor);
};

// The default error report: title "Tolvena", error icon, the message with a full stop added.
void ShowException(QWidget* dueno, const std::exception& e);

// Runs an event handler; an exception escaping it gets the default error report.
template <typename F> void Protegido(QWidget* dueno, F&& manejador) {
    try {
        std::forward<F>(manejador)();
    } catch (const std::exception& e) {
        ShowException(dueno, e);
    }
}

} // namespace Dialogos
