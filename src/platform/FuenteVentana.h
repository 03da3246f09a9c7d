// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

#include <vector>

// The windows' font: "MS Sans Serif" at 11 pixels (8 points at 96 dpi) where it is installed,
// otherwise the system's sans-serif at 8 points.
QFont FuenteVentana();
// The system's sans-serif at 8 points, used where "MS Sans Serif" is missing.
QFont FuenteSustituta();
// True when the font is the substitute, whose widths the pixel layout was not drawn for.
bool EsFuenteSustituta(const QFont& fuente);

// One fixed text and the room its control leaves for it, in pixels.
struct Hueco {
    QString texto;
    int ancho;
};

// A pixel layout drawn for the narrow "MS Sans Serif": a wider substitute is narrowed, down to
// condensed at most, until every text fits its room. "MS Sans Serif" itself comes back unchanged.
QFont FuenteAjustada(QFont fuente, const std::vector<Hueco>& huecos);
