// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>
#include <QRect>

// A bevel: a one-pixel box drawn raised or lowered, with no content of its own. It is drawing, not a
// control, so screen readers are not shown it (ContenedorAccesible); what lies on it is shown as its
// window's own.
class TBevel : public QFrame {
    Q_OBJECT
public:
    TBevel(QWidget* padre, const char* nombre, const QRect& zona, QFrame::Shadow sombra);
};

QFrame* NuevoBisel(QWidget* padre, const char* nombre, const QRect& zona, QFrame::Shadow sombra);
