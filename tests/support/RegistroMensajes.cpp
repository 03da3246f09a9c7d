// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/RegistroMensajes.h"

// Hooks two callbacks into the dialogs; aceptar is read after alPreguntar returns, so that call
// may still change the answer.
RegistroMensajes::RegistroMensajes()
    : observador_([this](const Dialogos::Mensaje& m) { mensajes.push_back(m); }),
      respondedor_([this](const Dialogos::Mensaje& m) {
          if (alPreguntar)
              alPreguntar(m);
          return aceptar;
      }) {}
