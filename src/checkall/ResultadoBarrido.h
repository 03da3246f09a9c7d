// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <vector>

// One entry whose address a sweep found changed.
struct CambioBarrido {
    QByteArray nombre;
    QByteArray antes; // when the sweep began
    QByteArray ahora;
};

// How a sweep ended, for the main window's summary.
struct ResultadoBarrido {
    int total = 0;                      // entries in the list when the sweep began
    int comprobadas = 0;                // entries whose lookup ended and whose result went back into the list
    std::vector<CambioBarrido> cambios; // in the order they were checked
    bool interrumpido = false;          // stopped before the last entry
    bool recargada = false;             // an error: the list is the one saved when the sweep began
    bool avisar = true;                 // false when the program is ending
};
