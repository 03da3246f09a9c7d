// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/RegistrosDeTexto.h"

#include "hostlist/FicheroTexto.h"
#include "hostlist/Paralelo.h"

#include <algorithm>
#include <cstring>

namespace {

// A text shorter than this is read here even when cut into parts: reading it takes less than
// waking a worker.
constexpr size_t BytesParaLeerEnHilos = 64 * 1024;

// Where the line after the one at `p` begins: past its CR and the LF right after it.
const char* TrasLinea(const char* p, const char* fin) {
    const auto* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(fin - p)));
    if (!cr)
        return fin;
    ++cr;
    return cr < fin && *cr == '\n' ? cr + 1 : cr;
}

} // namespace

RegistrosDeTexto::RegistrosDeTexto(LectorTexto& lector, size_t minimoPorParte, size_t maximoPartes)
    : texto_(lector.TomarResto()) {
    crs_ = lector.TomarCRs();
    bytes_ = lector.TomarBytes();
    Cortar(minimoPorParte, maximoPartes);
}

RegistrosDeTexto::RegistrosDeTexto(QByteArray bytes, QByteArrayView texto, size_t minimoPorParte)
    : bytes_(std::move(bytes)), texto_(texto) {
    Cortar(minimoPorParte);
}

// First cut anywhere after a line end, and the lines of each part counted on several threads; then
// each cut moved on past the one or two lines that end a record begun before it.
void RegistrosDeTexto::Cortar(size_t minimoPorParte, size_t maximoPartes) {
    const char* const base = texto_.data();
    const size_t largo = static_cast<size_t>(texto_.size());
    const size_t partes = std::min(PartesParalelas(largo, minimoPorParte), std::max<size_t>(maximoPartes, 1));
    cortes_.assign(partes + 1, largo);
    cortes_[0] = 0;
    for (size_t h = 1; h < partes; ++h) {
        const size_t desde = std::max(cortes_[h - 1], largo * h / partes);
        const auto* cr = static_cast<const char*>(std::memchr(base + desde, '\r', largo - desde));
        cortes_[h] = cr ? static_cast<size_t>(TrasLinea(cr, base + largo) - base) : largo;
    }
    // A line ends at every CR; a part's last line may end with the text instead.
    const size_t minimo = largo < BytesParaLeerEnHilos ? partes : 1;
    std::vector<size_t> lineas(partes + 1, 0);
    EnParalelo(partes, minimo, [&](size_t, size_t desde, size_t hasta) {
        for (size_t h = desde; h < hasta; ++h) {
            const size_t desde = cortes_[h];
            const size_t hasta = cortes_[h + 1];
            size_t n = 0;
            if (crs_.empty()) {
                for (const char *p = base + desde, *fin = base + hasta; p < fin; p = TrasLinea(p, fin))
                    ++n;
            } else if (desde < hasta) {
                // A part ends right after a line end, but the last may end with the text instead.
                const bool acabada = base[hasta - 1] == '\r' ||
                                     (base[hasta - 1] == '\n' && hasta - desde >= 2 && base[hasta - 2] == '\r');
                n = CRsEntre(desde, hasta) + (acabada ? 0 : 1);
            }
            lineas[h + 1] = n;
        }
    });
    for (size_t h = 0; h < partes; ++h)
        lineas[h + 1] += lineas[h];
    const size_t cuenta = (lineas[partes] + 2) / 3;
    primeros_.assign(partes + 1, cuenta);
    primeros_[0] = 0;
    for (size_t h = 1; h < partes; ++h) {
        const char* p = base + cortes_[h];
        for (size_t sobran = (3 - lineas[h] % 3) % 3; sobran > 0 && p < base + largo; --sobran)
            p = TrasLinea(p, base + largo);
        cortes_[h] = std::max(cortes_[h - 1], static_cast<size_t>(p - base));
        primeros_[h] = std::max(primeros_[h - 1], std::min(cuenta, (lineas[h] + 2) / 3));
    }
}

// From the reader's counts for the stretches wholly inside; the rest counted here.
size_t RegistrosDeTexto::CRsEntre(size_t desde, size_t hasta) const {
    constexpr size_t Tramo = LectorTexto::TramoCR;
    const char* const bytes = bytes_.constData();
    const size_t a = desde + static_cast<size_t>(texto_.data() - bytes);
    const size_t b = hasta + static_cast<size_t>(texto_.data() - bytes);
    const auto contar = [bytes](size_t x, size_t y) {
        return static_cast<size_t>(std::count(bytes + x, bytes + y, '\r'));
    };
    const size_t primero = (a + Tramo - 1) / Tramo;
    const size_t ultimo = b / Tramo;
    if (primero >= ultimo)
        return contar(a, b);
    size_t n = contar(a, primero * Tramo) + contar(ultimo * Tramo, b);
    for (size_t t = primero; t < ultimo; ++t)
        n += crs_[t];
    return n;
}

RegistrosDeTexto::Recorrido RegistrosDeTexto::Recorrer(size_t parte) const {
    return {texto_.data() + cortes_[parte], texto_.data() + cortes_[parte + 1]};
}

// A line read past the part's end is empty: only the text's last record can have fewer than three.
QByteArrayView RegistrosDeTexto::Recorrido::Linea() {
    if (p_ >= fin_)
        return {};
    const auto* cr = static_cast<const char*>(std::memchr(p_, '\r', static_cast<size_t>(fin_ - p_)));
    const char* const finLinea = cr ? cr : fin_;
    const QByteArrayView linea(p_, finLinea - p_);
    p_ = cr == nullptr ? fin_ : cr + 1 < fin_ && cr[1] == '\n' ? cr + 2 : cr + 1;
    return linea;
}

bool RegistrosDeTexto::Recorrido::Siguiente(RegistroVista& r) {
    if (p_ >= fin_)
        return false;
    r.nombre = Linea();
    r.ip = Linea();
    r.tipo = Linea();
    return true;
}
