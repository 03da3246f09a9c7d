// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/Reorden.h"

#include "hostlist/Colacion.h"
#include "hostlist/FilaLista.h"
#include "hostlist/OrdenDeFilas.h"
#include "hostlist/Paralelo.h"

#include <QByteArray>

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

using namespace OrdenDeFilas;

namespace {

// The first words of the row's key under `modo`, from byte `desde` of it on.
void Palabras(Par& p, Orden modo, const Colacion& colacion, size_t desde) {
    const FilaLista& f = *static_cast<const FilaLista*>(p.fila);
    // One buffer per thread: a re-sort builds a million keys.
    thread_local QByteArray clave;
    ConstruirClaveEn(modo, f.Nombre(), f.Ip(), *f.tipo, clave);
    quint64 palabras[1 + PalabrasDeCarga];
    colacion.PrefijoOrden(clave, palabras, std::size(palabras), desde);
    p.prefijo = palabras[0];
    std::copy(palabras + 1, std::end(palabras), p.siguientes.begin());
}

// The whole comparison of two rows under `modo`, as the list's own order is under it.
bool Antes(const Par& a, const Par& b, Orden modo, const Colacion& colacion) {
    if (!MismasPalabras(a, b))
        return PorPalabras(a, b);
    const FilaLista& fa = *static_cast<const FilaLista*>(a.fila);
    const FilaLista& fb = *static_cast<const FilaLista*>(b.fila);
    thread_local QByteArray claveA;
    thread_local QByteArray claveB;
    ConstruirClaveEn(modo, fa.Nombre(), fa.Ip(), *fa.tipo, claveA);
    ConstruirClaveEn(modo, fb.Nombre(), fb.Ip(), *fb.tipo, claveB);
    return PorClaves(fa, claveA, fb, claveB, colacion);
}

} // namespace

// The pairs are made here, on the list's thread, while the rows are as listed: only the rows'
// places, the words come on the worker.
Reorden::Reorden(const std::vector<FilaLista*>& filas, const Colacion& colacion, Orden modo,
                 std::shared_ptr<const void> guarda, quint64 cambios)
    : modo_(modo), n_(filas.size()), pares_(filas.size()), colacion_(colacion.Clonar()), guarda_(std::move(guarda)),
      cambios_(cambios) {
    EnParalelo(n_, FilasPorHilo, [&](size_t, size_t desde, size_t hasta) {
        for (size_t i = desde; i < hasta; ++i)
            pares_[i].fila = filas[i];
    });
}

Reorden::~Reorden() = default;
Reorden::Reorden(Reorden&&) noexcept = default;
Reorden& Reorden::operator=(Reorden&&) noexcept = default;

// As a load sorts its rows: by the first words of their keys on every worker, then each group tied
// on them by their keys' next bytes, and what ties to the end by the whole comparison.
void Reorden::Ordenar() {
    // A collator for each thread: ICU's are not to be shared.
    std::vector<std::unique_ptr<Colacion>> copias(
        n_ > FilasPorHilo ? PartesParalelas(std::numeric_limits<size_t>::max(), 1) : 1);
    for (size_t h = 1; h < copias.size(); ++h)
        copias[h] = colacion_->Clonar();
    const auto colacionDe = [&](size_t h) -> const Colacion& { return h == 0 ? *colacion_ : *copias[h]; };
    EnParalelo(n_, FilasPorHilo, [&](size_t h, size_t desde, size_t hasta) {
        const Colacion& colacion = colacionDe(h);
        for (size_t i = desde; i < hasta; ++i)
            Palabras(pares_[i], modo_, colacion, 0);
    });
    OrdenarEnPartes(pares_.begin(), pares_.end(), PorPalabras);
    // The rows tied on their first word get other words while their ties are sorted out: each
    // group's first word is put back afterwards, the row's prefix under the new mode.
    std::vector<std::pair<size_t, size_t>> empatados; // from, to
    for (size_t i = 0; i < n_;) {
        size_t j = i + 1;
        while (j < n_ && pares_[j].prefijo == pares_[i].prefijo)
            ++j;
        if (j - i > 1)
            empatados.emplace_back(i, j);
        i = j;
    }
    if (empatados.empty())
        return;
    std::vector<quint64> primeras(empatados.size());
    for (size_t g = 0; g < empatados.size(); ++g)
        primeras[g] = pares_[empatados[g].first].prefijo;
    const Orden modo = modo_;
    OrdenarEmpates(
        pares_,
        [&](size_t h) {
            const Colacion* colacion = &colacionDe(h);
            return [modo, colacion](Par& p, size_t desde) { Palabras(p, modo, *colacion, desde); };
        },
        [&](size_t h) {
            const Colacion* colacion = &colacionDe(h);
            return [modo, colacion](const Par& a, const Par& b) { return Antes(a, b, modo, *colacion); };
        });
    EnParalelo(empatados.size(), 64, [&](size_t, size_t desde, size_t hasta) {
        for (size_t g = desde; g < hasta; ++g)
            for (size_t i = empatados[g].first; i < empatados[g].second; ++i)
                pares_[i].prefijo = primeras[g];
    });
}
