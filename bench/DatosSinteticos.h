// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/Entrada.h"

#include <QByteArray>

#include <vector>

// A reproducible list of n plausible servers: names, dotted addresses, Windows-1252 texts. The
// types are a handful of common ones, or with `tiposDistintos` > 0 that many different texts.
std::vector<Entrada> EntradasSinteticas(int n, int tiposDistintos = 0);
// The same list as the bytes of a data file.
QByteArray FicheroSintetico(int n, int tiposDistintos = 0);
