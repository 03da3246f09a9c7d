// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/Entrada.h"

#include <cstddef>
#include <vector>

class LectorTexto;

// The data file's records: three lines each (name, address, type), read from a LectorTexto.

// One record: the name, address and type lines; lines past the end read empty.
Entrada LeerRegistro(LectorTexto& lector);
// Every record left, as LeerRegistro until the end would read them. Big texts are cut at line ends
// into parts of at least `minimoPorHilo` bytes read on several threads.
std::vector<Entrada> LeerRegistros(LectorTexto& lector, size_t minimoPorHilo = size_t{1} << 20);
// The same records as views into the reader's bytes (LectorTexto::Bytes), which nothing copies.
std::vector<RegistroVista> LeerVistas(LectorTexto& lector, size_t minimoPorHilo = size_t{1} << 20);
