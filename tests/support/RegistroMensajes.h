#pragma once

#include "platform/Dialogos.h"

#include <vector>

// Records every message box instead of showing it, for as long as it lives.
class RegistroMensajes {
public:
    RegistroMensajes();
    std::vector<Dialogos::Mensaje> mensajes;

private:
    Dialogos::ObservadorTemporal observador_;
};
