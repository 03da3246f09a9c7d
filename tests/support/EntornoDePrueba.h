// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/ApoyoPruebas.h"
#include "support/RegistroMensajes.h"
#include "support/ResolvedorDePrueba.h"

#include "platform/TNMEcho.h"

#include <memory>

// What a window test works in: a temporary folder as the current one, the message boxes recorded,
// every lookup answered by `resolvedor`. Given back in the reverse order, so the lookups go first.
struct EntornoDePrueba {
    DirectorioTemporal dir;
    RegistroMensajes mensajes;
    std::shared_ptr<ResolvedorDePrueba> resolvedor = std::make_shared<ResolvedorDePrueba>();
    TNMEcho::ResolvedorTemporal porDefecto{resolvedor};
};
