// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace AvisoDeCarpeta {

// A folder that may not be written is told once at start, in the box of the default error report,
// before any save fails there: the list can still be read, but a save may not be able to replace
// it. Returns whether it was told.
bool AvisarSiNoSePuedeEscribir(QWidget* dueno);

} // namespace AvisoDeCarpeta
