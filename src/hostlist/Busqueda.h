// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

class ListaEntradas;

// Plain byte substring test; an empty haystack contains only the empty needle.
bool Contiene(const QByteArray& aguja, const QByteArray& pajar);
// Scans from pos for the first entry whose chosen field contains the (already folded) needle.
// Returns true with pos at the match, or false with pos at the count (or where it was if past it).
bool Escanear(const ListaEntradas& lista, int& pos, const QByteArray& agujaNormalizada, int campo);
