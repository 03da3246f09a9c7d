// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/Colacion.h"
#include "hostlist/ConjuntoPliegues.h"

#include <QtGlobal>

#include <memory>

// What a load on another thread needs of a type list (ListaTipos::BaseParaCargar): its own copy of
// the list's collator, and the folds the list held when the load began, whose types need no sort
// key and no place again.
struct BaseDeTipos {
    std::unique_ptr<Colacion> colacion;
    std::shared_ptr<const ConjuntoPliegues> tenidos;
    quint64 version = 0; // of the list's folds, then
};
