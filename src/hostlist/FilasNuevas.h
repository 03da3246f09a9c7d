// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class Colacion;
struct ListaPreparada;

// The rows of the records in a new block of `lista`, in record order in lista.porRegistro and in
// list order in lista.filas, under lista.modo; each type once in lista.tipos. `Registros` gives them
// part by part (RegistrosDeTexto, RegistrosDeVector); `colacion` is the caller's own, and each
// other thread gets a copy of it. `conTipos` is called once lista.tiposEnOrden is filled, while the
// rows are still being finished: what it starts with the types runs beside them.
template <typename Registros>
void NuevasFilas(const Registros& registros, const Colacion& colacion, ListaPreparada& lista,
                 const std::function<void()>& conTipos);
