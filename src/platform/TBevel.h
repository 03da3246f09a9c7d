#pragma once

#include <QFrame>
#include <QRect>

// A bevel: a one-pixel box drawn raised or lowered, with no content of its own.
QFrame* NuevoBisel(QWidget* padre, const char* nombre, const QRect& zona, QFrame::Shadow sombra);
