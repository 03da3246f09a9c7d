// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/Registros.h"

#include "hostlist/FicheroTexto.h"
#include "hostlist/Paralelo.h"
#include "hostlist/RegistrosDeTexto.h"

#include <algorithm>
#include <cstring>

namespace {

// Copying a record's texts is a few small allocations: a share of 16,384, about a millisecond of
// work, is worth handing to a worker.
constexpr size_t RegistrosPorHilo = 16384;
constexpr size_t TiposCompartidos = 16;

} // namespace

Entrada LeerRegistro(LectorTexto& lector) {
    Entrada e;
    e.nombre = lector.LeerLinea();
    e.ip = lector.LeerLinea();
    e.tipo = lector.LeerLinea();
    return e;
}

std::vector<RegistroVista> LeerVistas(LectorTexto& lector, size_t minimoPorHilo) {
    const RegistrosDeTexto texto(lector.Bytes(), lector.TomarResto(), minimoPorHilo);
    std::vector<RegistroVista> registros(texto.Cuenta());
    // A few records are read here, whatever the parts: waking a worker would take longer.
    EnParalelo(texto.Partes(), texto.Cuenta() < RegistrosPorHilo ? texto.Partes() : 1,
               [&](size_t, size_t desde, size_t hasta) {
                   for (size_t h = desde; h < hasta; ++h) {
                       RegistrosDeTexto::Recorrido recorrido = texto.Recorrer(h);
                       RegistroVista r;
                       for (size_t i = texto.PrimeroDe(h); recorrido.Siguiente(r); ++i)
                           registros[i] = r;
                   }
               });
    return registros;
}

std::vector<Entrada> LeerRegistros(LectorTexto& lector, size_t minimoPorHilo) {
    const std::vector<RegistroVista> vistas = LeerVistas(lector, minimoPorHilo);
    std::vector<Entrada> entradas(vistas.size());
    EnParalelo(vistas.size(), RegistrosPorHilo, [&](size_t, size_t desde, size_t hasta) {
        // The types met first in a part are shared rather than copied: a big list has few types,
        // and looking through more of them for each entry would cost more than the copies it saves.
        std::vector<QByteArray> tiposVistos;
        for (size_t i = desde; i < hasta; ++i) {
            entradas[i].nombre = vistas[i].nombre.toByteArray();
            entradas[i].ip = vistas[i].ip.toByteArray();
            const auto visto = std::find(tiposVistos.begin(), tiposVistos.end(), vistas[i].tipo);
            if (visto != tiposVistos.end()) {
                entradas[i].tipo = *visto;
            } else {
                entradas[i].tipo = vistas[i].tipo.toByteArray();
                if (tiposVistos.size() < TiposCompartidos)
                    tiposVistos.push_back(entradas[i].tipo);
            }
        }
    });
    return entradas;
}
