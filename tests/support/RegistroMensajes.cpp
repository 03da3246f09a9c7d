#include "support/RegistroMensajes.h"

RegistroMensajes::RegistroMensajes() {
    Dialogos::SetObservador([this](const Dialogos::Mensaje& m) { mensajes.push_back(m); });
    Dialogos::SetRespondedor([this](const Dialogos::Mensaje& m) {
        if (alPreguntar)
            alPreguntar(m);
        return aceptar;
    });
}

RegistroMensajes::~RegistroMensajes() {
    Dialogos::SetObservador(nullptr);
    Dialogos::SetRespondedor(nullptr);
}
