// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "checkall/ResultadoBarrido.h"

#include <QString>

// The box that ends a sweep in which some address changed: its title and its text.
namespace ResumenComprobacion {

inline constexpr int LineasMaximas = 20; // changes listed one by one; the rest are counted

QString Titulo(const ResultadoBarrido& resultado);
QString Texto(const ResultadoBarrido& resultado);

} // namespace ResumenComprobacion
