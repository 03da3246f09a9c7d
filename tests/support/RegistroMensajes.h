// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Dialogos.h"

#include <functional>
#include <vector>

// Records every message box instead of showing it, for as long as it lives, and answers questions.
class RegistroMensajes {
public:
    RegistroMensajes();
    std::vector<Dialogos::Mensaje> mensajes;
    bool aceptar = true; // the answer to every question
    // Called with each question before it is answered (a test may look at the window meanwhile).
    std::function<void(const Dialogos::Mensaje&)> alPreguntar;

private:
    Dialogos::ObservadorTemporal observador_;
    Dialogos::RespondedorTemporal respondedor_;
};
