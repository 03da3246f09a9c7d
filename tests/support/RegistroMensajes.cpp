#include "support/RegistroMensajes.h"

RegistroMensajes::RegistroMensajes() : observador_([this](const Dialogos::Mensaje& m) { mensajes.push_back(m); }) {}
