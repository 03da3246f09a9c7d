// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>
#include <QRect>

// A bevel: a one-pixel box drawn raised or lowered, with no content of its own.
QFrame* NuevoBisel(QWidget* padre, const char* nombre, const QRect& zona, QFrame::Shadow sombra);
