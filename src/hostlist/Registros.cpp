// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/DatosFichero.h"
#include "hostlist/FicheroTexto.h"
#include "hostlist/Paralelo.h"

#include <algorithm>
#include <cstring>

namespace {

// A text shorter than this is read here even when cut into parts: reading it takes less than
// waking a worker.
constexpr size_t BytesParaLeerEnHilos = 64 * 1024;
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
    const QByteArrayView texto = lector.TomarResto();
    const char* const base = texto.data();
    const size_t largo = static_cast<size_t>(texto.size());
    // The parts begin right after a line end (CR, and the LF that follows it).
    const size_t partes = PartesParalelas(largo, minimoPorHilo);
    std::vector<size_t> cortes(partes + 1, largo);
    cortes[0] = 0;
    for (size_t h = 1; h < partes; ++h) {
        const size_t desde = std::max(cortes[h - 1], largo * h / partes);
        const auto* cr = static_cast<const char*>(std::memchr(base + desde, '\r', largo - desde));
        size_t corte = cr ? static_cast<size_t>(cr - base) + 1 : largo;
        if (corte < largo && base[corte] == '\n')
            ++corte;
        cortes[h] = corte;
    }
    // A line ends at every CR; a part's last line may end with the text instead.
    const size_t minimo = largo < BytesParaLeerEnHilos ? partes : 1;
    std::vector<size_t> lineas(partes + 1, 0);
    EnParalelo(partes, minimo, [&](size_t, size_t desde, size_t hasta) {
        for (size_t h = desde; h < hasta; ++h) {
            size_t n = 0;
            const char* p = base + cortes[h];
            const char* const fin = base + cortes[h + 1];
            while (p < fin) {
                const auto* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(fin - p)));
                ++n;
                if (!cr)
                    break;
                p = cr + 1;
                if (p < fin && *p == '\n')
                    ++p;
            }
            lineas[h + 1] = n;
        }
    });
    for (size_t h = 0; h < partes; ++h)
        lineas[h + 1] += lineas[h];
    std::vector<RegistroVista> registros((lineas[partes] + 2) / 3);
    QByteArrayView RegistroVista::*const campos[] = {&RegistroVista::nombre, &RegistroVista::ip, &RegistroVista::tipo};
    EnParalelo(partes, minimo, [&](size_t, size_t desde, size_t hasta) {
        for (size_t h = desde; h < hasta; ++h) {
            size_t linea = lineas[h];
            const char* p = base + cortes[h];
            const char* const fin = base + cortes[h + 1];
            while (p < fin) {
                const auto* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(fin - p)));
                const char* const finLinea = cr ? cr : fin;
                registros[linea / 3].*campos[linea % 3] = QByteArrayView(p, finLinea - p);
                ++linea;
                p = cr ? cr + 1 : fin;
                if (cr && p < fin && *p == '\n')
                    ++p;
            }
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
