// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/Claves.h"
#include "hostlist/FilaLista.h"
#include "hostlist/IndiceNombres.h"
#include "hostlist/ListaTipos.h"

#include <QByteArray>

#include <deque>
#include <memory>
#include <vector>

// Rows and the blocks they live in, built apart from any list (on any thread, by CargaLista) and
// then put in a list's place whole (ListaEntradas::Sustituir): nothing in here points outside it.
struct ListaPreparada {
    Orden modo = Orden::PorNombre;
    std::vector<QByteArray> textos;                             // a file's bytes, or copies of texts
    std::vector<std::unique_ptr<FilaLista[]>> bloques;          // rows
    std::vector<std::unique_ptr<std::deque<QByteArray>>> tipos; // one copy of each type
    std::vector<FilaLista*> filas;                              // in list order, one per name
    std::vector<FilaLista*> porRegistro;                        // every record's, in record order
    std::vector<const QByteArray*> tiposEnOrden;                // each type once, in the order first met
    TiposPreparados tiposOrdenados;                             // the same told apart by folds, sorted
    IndiceNombres indice;
};
