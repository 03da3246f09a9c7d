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
// A list of one of the shapes real lists take, by name: "tipos" (the synthetic names with 100,000
// different types), "tipos300" (the same names with 300), "prefijos" (names sharing a 68-character
// beginning), "realista" (70 % of names under seven domains, 10 % long names up to 127 characters,
// 15 % accented names in Windows-1252, 20 % IPv6 addresses, 2 % placeholders, some hundreds of
// types). Empty for an unknown name.
std::vector<Entrada> EntradasDeForma(const QByteArray& forma, int n);
// The same list as the bytes of a data file.
QByteArray FicheroSintetico(int n, int tiposDistintos = 0);
QByteArray FicheroVariado(int n);
