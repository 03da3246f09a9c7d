// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/Entrada.h"

#include <QByteArray>

#include <vector>

// A reproducible list of n plausible servers: names, dotted addresses, Windows-1252 texts. The
// types are a handful of common ones, or with `tiposDistintos` > 0 that many different texts.
std::vector<Entrada> EntradasSinteticas(int n, int tiposDistintos = 0);
// A list with the variety of real ones: names sharing long prefixes, accented names and types
// (Windows-1252), some hundreds of types, one name in twenty a duplicate of an earlier one.
std::vector<Entrada> EntradasVariadas(int n);
// The same list as the bytes of a data file.
QByteArray FicheroSintetico(int n, int tiposDistintos = 0);
QByteArray FicheroVariado(int n);
