#include "support/RegistroMensajes.h"

RegistroMensajes::RegistroMensajes() {
    Dialogos::SetObservador([this](const Dialogos::Mensaje& m) { mensajes.push_back(m); });
}

RegistroMensajes::~RegistroMensajes() {
    Dialogos::SetObservador(nullptr);
}
