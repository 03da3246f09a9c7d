// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TBevel.h"

// Builds the bevel as a plain QFrame at zona, in the parent's coordinates; a parent deletes it
// with itself.
QFrame* NuevoBisel(QWidget* padre, const char* nombre, const QRect& zona, QFrame::Shadow sombra) {
    auto* bisel = new QFrame(padre);
    bisel->setObjectName(QLatin1String(nombre));
    bisel->setGeometry(zona);
    bisel->setFrameStyle(QFrame::Panel | sombra);
    bisel->setLineWidth(1);
    return bisel;
}
