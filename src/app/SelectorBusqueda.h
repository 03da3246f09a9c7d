// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The search's field selector: its captions, in the order it lists them, and the list column each
// one chooses.
QStringList CamposDeBusqueda();
// The column the selector's exact text chooses, or -1 for none.
int CampoDeSelector(const QString& selector);
