// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

struct FilaLista;
struct ListaPreparada;

// One copy of each type for the whole load, the first part's, made into one store in the order first
// met, which `lista` keeps (lista.tipos, lista.tiposEnOrden). The type list knows a type it holds by
// its bytes' address, and a type costs its text once, however many parts met it. `tipos` and
// `hashes` are each part's views of its types and their hashes (TiposDeParte's), and the rows
// [tramos[h].first, tramos[h].second) of `filas` point into part h's views; they point into the
// store after this, and `tipos` and `hashes` are let go. `conTipos` is called once the store and
// lista.tiposEnOrden are made, before the rows are pointed into it.
void UnaCopiaDeCadaTipo(std::vector<std::vector<QByteArray>>& tipos, std::vector<std::vector<size_t>>& hashes,
                        const std::vector<std::pair<size_t, size_t>>& tramos, FilaLista* filas, ListaPreparada& lista,
                        const std::function<void()>& conTipos);
