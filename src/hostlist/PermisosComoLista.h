// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What a file beside the list gets of the list's permissions.

// For a file every program on the folder must open for writing (a lock file): gives the file open
// on `descriptor` the list's group, and the read and write bits the list has for its owner, its
// group and others, besides its owner's own read and write, so whoever may write the list may open
// this file too. Only ever widens, and changes only what the system lets this process change (its
// own file). False where the file stays narrower than the list (another's file, or a refusal); true
// also where there is no list to follow.
bool PermisosComoLista(int descriptor, const QString& rutaDatos);

// For the new file that replaces `ruta`: the file's own group where this process may give it (a
// member of that group, or root), its mode and its access ACL, so the replacement is open to
// exactly whom the file was. Where the group cannot be kept the group's bits are given no more than
// the others have, and no ACL, so nobody gains anything. Nothing happens where `ruta` is missing.
void PermisosDelFichero(int descriptor, const QString& ruta);
