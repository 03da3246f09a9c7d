#pragma once

#include "hostlist/Entrada.h"

#include <QByteArray>

#include <vector>

// A reproducible list of n plausible servers: names, dotted addresses, a handful of types.
std::vector<Entrada> EntradasSinteticas(int n);
// The same list as the bytes of a data file.
QByteArray FicheroSintetico(int n);
