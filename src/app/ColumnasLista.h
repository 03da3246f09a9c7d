// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QAbstractItemModel;

// The server list's columns as the main window shows them.

// Gives the list model its column captions ("Orden", "Dirección IP", "Servidor", "Tipo") and their
// alignment: the address centred, the rest to the left, cells as their header.
void RotularColumnas(QAbstractItemModel& lista);
// Width of the "Tipo" column for a list of this many entries.
int AnchoColumnaTipo(int cuenta);
