// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TBevel.h"

// Builds one-pixel panel frames placed in their parent's coordinates; a parent, when given, owns
// and deletes the frame that NuevoBisel allocates.
TBevel::TBevel(QWidget* padre, const char* nombre, const QRect& zona, QFrame::Shadow sombra) : QFrame(padre) {
    setObjectName(QLatin1String(nombre));
    setGeometry(zona);
    setFrameStyle(QFrame::Panel | sombra);
    setLineWidth(1);
}

QFrame* NuevoBisel(QWidget* padre, const char* nombre, const QRect& zona, QFrame::Shadow sombra) {
    return new TBevel(padre, nombre, zona, sombra);
}
