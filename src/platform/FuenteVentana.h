#pragma once

#include <QFont>

// The windows' font: "MS Sans Serif" at 11 pixels (8 points at 96 dpi) where it is installed,
// otherwise the system's sans-serif at 8 points.
QFont FuenteVentana();
// True when the font is the substitute, whose widths the pixel layout was not drawn for.
bool EsFuenteSustituta(const QFont& fuente);
