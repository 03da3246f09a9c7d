// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/Reorden.h"

#include "hostlist/Colacion.h"
#include "hostlist/FilaLista.h"
#include "hostlist/OrdenDeFilas.h"
#include "hostlist/OrdenarPares.h"
#include "hostlist/Paralelo.h"
#include "hostlist/PrefijoClave.h"

#include <QByteArray>
#include <QtAlgorithms>

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

using namespace OrdenDeFilas;

// The word in two halves: twelve bytes, aligned to four.
struct Reorden::Puesto {
    quint32 alto;
    quint32 bajo;
    quint32 numero;

    quint64 Palabra() const { return quint64(alto) << 32 | bajo; }
    void Poner(quint64 palabra) {
        alto = static_cast<quint32>(palabra >> 32);
        bajo = static_cast<quint32>(palabra);
    }
};

namespace {

using Puesto = Reorden::Puesto;

// The words' order, and for equal words the rows' numbers: every row distinct, so the parts a sort
// shares out come out the same however they are cut.
bool PorPalabra(const Puesto& a, const Puesto& b) {
    if (a.alto != b.alto)
        return a.alto < b.alto;
    if (a.bajo != b.bajo)
        return a.bajo < b.bajo;
    return a.numero < b.numero;
}

bool MismaPalabra(const Puesto& a, const Puesto& b) {
    return a.alto == b.alto && a.bajo == b.bajo;
}

// Bytes of key the words a big group is looked at with reach past what its rows share.
constexpr size_t PalabrasDeVistazo = 8;

} // namespace

// The rows are numbered here, on the list's thread, while they are as listed: the words come on the
// worker.
Reorden::Reorden(const std::vector<FilaLista*>& filas, const std::vector<const FilaLista*>& bloques,
                 const Colacion& colacion, Orden modo, std::shared_ptr<const void> guarda, quint64 cambios)
    : modo_(modo), n_(filas.size()), colacion_(colacion.Clonar()), guarda_(std::move(guarda)), cambios_(cambios) {
    for (const FilaLista* b : bloques)
        bloques_.push_back({b, 0});
    std::sort(bloques_.begin(), bloques_.end(),
              [](const Bloque& a, const Bloque& b) { return std::less<const FilaLista*>()(a.inicio, b.inicio); });
    const auto bloqueDe = [this](const FilaLista* f) {
        return static_cast<size_t>(std::upper_bound(bloques_.begin(), bloques_.end(), f,
                                                    [](const FilaLista* x, const Bloque& b) {
                                                        return std::less<const FilaLista*>()(x, b.inicio);
                                                    }) -
                                   bloques_.begin()) -
               1;
    };
    // Each block numbers as many rows as its last listed one needs.
    const size_t partes = PartesParalelas(n_, FilasPorHilo);
    std::vector<std::vector<size_t>> alcance(partes, std::vector<size_t>(bloques_.size(), 0));
    EnParalelo(n_, FilasPorHilo, [&](size_t h, size_t desde, size_t hasta) {
        for (size_t i = desde; i < hasta; ++i) {
            const size_t b = bloqueDe(filas[i]);
            alcance[h][b] = std::max(alcance[h][b], static_cast<size_t>(filas[i] - bloques_[b].inicio) + 1);
        }
    });
    size_t primera = 0;
    for (size_t b = 0; b < bloques_.size(); ++b) {
        bloques_[b].primera = primera;
        size_t largo = 0;
        for (size_t h = 0; h < partes; ++h)
            largo = std::max(largo, alcance[h][b]);
        primera += largo;
    }
    Q_ASSERT(primera <= std::numeric_limits<quint32>::max());
    numerados_ = primera;
    puestos_.reset(new Puesto[n_]);
    EnParalelo(n_, FilasPorHilo, [&](size_t, size_t desde, size_t hasta) {
        for (size_t i = desde; i < hasta; ++i) {
            const Bloque& b = bloques_[bloqueDe(filas[i])];
            puestos_[i] = {0, 0, static_cast<quint32>(b.primera + static_cast<size_t>(filas[i] - b.inicio))};
        }
    });
}

Reorden::~Reorden() = default;
Reorden::Reorden(Reorden&&) noexcept = default;
Reorden& Reorden::operator=(Reorden&&) noexcept = default;

FilaLista* Reorden::Fila(quint32 numero) const {
    const auto b = std::upper_bound(bloques_.begin(), bloques_.end(), size_t{numero},
                                    [](size_t x, const Bloque& bl) { return x < bl.primera; }) -
                   1;
    // The blocks are the list's, which lets this order change them only on its own thread.
    return const_cast<FilaLista*>(b->inicio + (numero - b->primera));
}

FilaLista* Reorden::FilaEn(size_t i) const {
    return Fila(puestos_[i].numero);
}

quint64 Reorden::PrefijoEn(size_t i) const {
    return puestos_[i].Palabra();
}

const Colacion& Reorden::ColacionDe(size_t h) const {
    return h == 0 ? *colacion_ : *copias_[h];
}

quint64 Reorden::Palabra(const Puesto& p, const Colacion& colacion, size_t leidos) const {
    quint64 palabra = 0;
    Palabras(p, colacion, leidos, &palabra, 1);
    return palabra;
}

// The row's key from byte `leidos` on, `cuantas` words of it: by address when every row allows it,
// the address's bytes and then the key of what follows it in the key.
void Reorden::Palabras(const Puesto& p, const Colacion& colacion, size_t leidos, quint64* palabras,
                       size_t cuantas) const {
    const FilaLista& f = *Fila(p.numero);
    if (!porDirecciones_) {
        PalabrasDeClave(modo_, f.Nombre(), f.Ip(), *f.tipo, colacion, palabras, cuantas, leidos);
        return;
    }
    // One buffer per thread: a re-sort builds a million keys. Words within the address need only it.
    thread_local QByteArray clave;
    ConstruirPrincipioDeClaveEn(modo_, f.Nombre(), f.Ip(), *f.tipo, clave, 1);
    const DireccionCompacta d = *DireccionAlPrincipio(clave);
    std::array<unsigned char, 8 * PalabrasDeVistazo> bytes{};
    Q_ASSERT(cuantas <= PalabrasDeVistazo);
    size_t k = 0;
    for (size_t i = leidos; i < d.largo && k < 8 * cuantas; ++i)
        bytes[k++] = static_cast<unsigned char>(d.bytes[i]);
    if (k < 8 * cuantas) {
        ConstruirClaveEn(modo_, f.Nombre(), f.Ip(), *f.tipo, clave);
        const QByteArray resto = QByteArray::fromRawData(clave.constData() + d.enClave, clave.size() - d.enClave);
        std::array<quint64, PalabrasDeVistazo> suyas{};
        const size_t faltan = (8 * cuantas - k + 7) / 8;
        colacion.PrefijoOrden(resto, suyas.data(), faltan, leidos > d.largo ? leidos - d.largo : 0);
        for (size_t i = 0; k < 8 * cuantas; ++i)
            bytes[k++] = static_cast<unsigned char>(suyas[i / 8] >> (56 - 8 * (i % 8)));
    }
    for (size_t w = 0; w < cuantas; ++w) {
        palabras[w] = 0;
        for (size_t i = 0; i < 8; ++i)
            palabras[w] = palabras[w] << 8 | bytes[8 * w + i];
    }
}

// The rows in the order they lie in their blocks, which their numbers follow: the first look at
// every row then reads them one after another. Any order gives the same result.
void Reorden::EnMemoria() {
    std::vector<quint64> listados((numerados_ + 63) / 64, 0);
    for (size_t i = 0; i < n_; ++i)
        listados[puestos_[i].numero / 64] |= quint64{1} << (puestos_[i].numero % 64);
    size_t k = 0;
    for (size_t w = 0; w < listados.size(); ++w)
        for (quint64 bits = listados[w]; bits != 0; bits &= bits - 1)
            puestos_[k++].numero = static_cast<quint32>(64 * w + static_cast<size_t>(qCountTrailingZeroBits(bits)));
    Q_ASSERT(k == n_);
}

// Whether every row's key begins with an address its digits order, followed by what may be cut
// from it: then rows of different addresses order by them and rows of one address by the rest. As it
// looks, each row gets its first word by address; what follows the address is barely read.
bool Reorden::PalabrasPorDireccion() {
    if (modo_ != Orden::PorIP || !colacion_->CifrasEnOrden())
        return false;
    const std::array<unsigned char, 256>& pliegue = TablaNormalizar();
    // What follows the address, folded, hyphens and apostrophes left out, must begin where a text may
    // be cut, or be nothing.
    const auto primeroCortable = [&](QByteArrayView finDeDireccion, QByteArrayView nombre, QByteArrayView tipo) {
        for (char ch : finDeDireccion) // the key keeps the address's own bytes
            if (ch != '-' && ch != '\'')
                return colacion_->CortableAntes(ch);
        for (QByteArrayView texto : {nombre, tipo})
            for (char ch : texto)
                if (ch != '-' && ch != '\'')
                    return colacion_->CortableAntes(static_cast<char>(pliegue[static_cast<unsigned char>(ch)]));
        return true;
    };
    const size_t partes = PartesParalelas(n_, FilasPorHilo);
    std::vector<char> todas(partes, 1);
    EnParalelo(n_, FilasPorHilo, [&](size_t h, size_t desde, size_t hasta) {
        thread_local QByteArray clave;
        for (size_t i = desde; i < hasta && todas[h]; ++i) {
            const FilaLista& f = *Fila(puestos_[i].numero);
            ConstruirPrincipioDeClaveEn(modo_, f.Nombre(), f.Ip(), *f.tipo, clave, 1);
            const std::optional<DireccionCompacta> d = DireccionAlPrincipio(clave);
            if (!d || !primeroCortable(QByteArrayView(clave).sliced(d->enClave), f.Nombre(), *f.tipo)) {
                todas[h] = 0;
                break;
            }
            puestos_[i].Poner(PrefijoClave(std::string_view(d->bytes.data(), d->largo)));
        }
    });
    return std::all_of(todas.begin(), todas.end(), [](char t) { return t != 0; });
}

// Each row's first word of its own key, once the rows are in order and each has its first word by
// address again: the address's first bytes make it, and neighbours mostly share them.
void Reorden::PonerPrimeras() {
    EnParalelo(n_, FilasPorHilo, [&](size_t h, size_t desde, size_t hasta) {
        const Colacion& colacion = ColacionDe(h);
        quint64 antes = 0;
        quint64 suya = 0;
        for (size_t i = desde; i < hasta; ++i) {
            const quint64 principio = puestos_[i].Palabra() >> 24;
            if (i == desde || principio != antes) {
                antes = principio;
                const std::array<char, 9> texto = PrincipioDeDireccion(puestos_[i].Palabra());
                if (!colacion.PrefijoOrdenDePrincipio(QByteArray::fromRawData(texto.data(), texto.size()), &suya, 1)) {
                    const FilaLista& f = *Fila(puestos_[i].numero);
                    PalabrasDeClave(modo_, f.Nombre(), f.Ip(), *f.tipo, colacion, &suya, 1);
                    antes = ~principio; // no other row is known to share it
                }
            }
            puestos_[i].Poner(suya);
        }
    });
}

// As a load sorts its rows: by the first word of their keys on every worker, then each group tied
// on it by its keys' next bytes, and what ties to the end by the whole comparison. The first word is
// the row's prefix: each tied run's is put back once its ties are sorted out.
void Reorden::Ordenar() {
    // Tied rows are shared out more finely than the rest.
    copias_.resize(
        n_ > std::min(FilasPorHilo, EmpatadasPorHilo) ? PartesParalelas(std::numeric_limits<size_t>::max(), 1) : 1);
    for (size_t h = 1; h < copias_.size(); ++h)
        copias_[h] = colacion_->Clonar();
    EnMemoria();
    porDirecciones_ = PalabrasPorDireccion();
    // The groups too big for one thread, one after another, each on every worker.
    std::vector<Tramo> grandes{Tramo(0, n_, 0, porDirecciones_)};
    while (!grandes.empty()) {
        const Tramo t = grandes.back();
        grandes.pop_back();
        OrdenarTramo(t, grandes);
    }
    EnParalelo(primeras_.size(), 64, [&](size_t, size_t desde, size_t hasta) {
        for (size_t g = desde; g < hasta; ++g)
            for (size_t i = primeras_[g].desde; i < primeras_[g].hasta; ++i)
                puestos_[i].Poner(primeras_[g].palabra);
    });
    if (porDirecciones_)
        PonerPrimeras();
    std::vector<Empate>().swap(primeras_);
    copias_.clear();
}

// The n rows from p put in place in shares whose rows all come before the next share's, by word and
// row number; where each share begins, and the end.
std::vector<size_t> Reorden::Repartir(Puesto* p, size_t n) {
    const size_t partes = PartesParalelas(n, FilasPorHilo);
    // Cuts from a sample, by word and row number: rows of one word may fall on both sides of a cut,
    // so many rows of a few words are still shared out evenly. The order is total all the same.
    std::vector<Puesto> cortes;
    if (partes > 1) {
        std::vector<Puesto> muestra;
        const size_t paso = std::max<size_t>(1, n / (64 * partes));
        for (size_t i = 0; i < n; i += paso)
            muestra.push_back(p[i]);
        std::sort(muestra.begin(), muestra.end(), PorPalabra);
        for (size_t k = 1; k < partes; ++k)
            cortes.push_back(muestra[k * muestra.size() / partes]);
    }
    const auto parteDe = [&cortes](const Puesto& x) {
        return static_cast<size_t>(std::upper_bound(cortes.begin(), cortes.end(), x, PorPalabra) - cortes.begin());
    };
    const size_t cubos = cortes.size() + 1;
    std::vector<size_t> inicio(cubos + 1, 0);
    if (cubos > 1) {
        std::vector<std::vector<size_t>> cuenta(partes, std::vector<size_t>(cubos, 0));
        EnParalelo(n, FilasPorHilo, [&](size_t h, size_t d, size_t hs) {
            for (size_t i = d; i < hs; ++i)
                ++cuenta[h][parteDe(p[i])];
        });
        for (size_t c = 0; c < cubos; ++c) {
            inicio[c + 1] = inicio[c];
            for (const std::vector<size_t>& deParte : cuenta)
                inicio[c + 1] += deParte[c];
        }
        // In place, each row swapped straight to the next free place of its share.
        std::vector<size_t> siguiente(inicio.begin(), inicio.end() - 1);
        for (size_t c = 0; c < cubos; ++c)
            while (siguiente[c] < inicio[c + 1]) {
                const size_t d = parteDe(p[siguiente[c]]);
                if (d == c)
                    ++siguiente[c];
                else
                    std::swap(p[siguiente[c]], p[siguiente[d]++]);
            }
    } else {
        inicio[1] = n;
    }
    return inicio;
}

// [desde, hasta), whose keys agree on their first `leidos` bytes, on every worker: its rows get the
// word after those, are shared out by it among the workers in place (a sample of the words cuts
// them), each share sorted by it, and each group tied on it sorted out: the small ones here, the
// big ones put in `grandes`.
void Reorden::OrdenarTramo(const Tramo& tramo, std::vector<Tramo>& grandes) {
    const size_t desde = tramo.desde;
    const size_t hasta = tramo.hasta;
    const size_t leidos = tramo.leidos;
    const size_t n = hasta - desde;
    Puesto* const p = puestos_.get() + desde;
    if (!tramo.conPalabras)
        EnParalelo(n, FilasPorHilo, [&](size_t h, size_t d, size_t hs) {
            const Colacion& colacion = ColacionDe(h);
            for (size_t i = d; i < hs; ++i)
                p[i].Poner(Palabra(p[i], colacion, leidos));
        });
    // Shared out among the workers by a sample's cuts, in place, each share then sorted.
    const std::vector<size_t> inicio = Repartir(p, n);
    const size_t cubos = inicio.size() - 1;
    EnParalelo(cubos, 1, [&](size_t, size_t d, size_t hs) {
        for (size_t c = d; c < hs; ++c)
            std::sort(p + inicio[c], p + inicio[c + 1], PorPalabra);
    });
    // The groups tied on the word.
    std::vector<Tramo> pequenos;
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        while (j < n && MismaPalabra(p[i], p[j]))
            ++j;
        if (j - i > 1) {
            if (leidos == 0)
                primeras_.push_back({static_cast<quint32>(desde + i), static_cast<quint32>(desde + j), p[i].Palabra()});
            const size_t d = desde + i;
            const size_t hs = desde + j;
            if (j - i < 2 * FilasPorHilo)
                pequenos.emplace_back(d, hs, leidos + 8);
            else if ((p[i].bajo & 0xFF) == 0) // keys ended within the word: equal to their ends
                OrdenarEnteros(d, hs, ColacionDe(0));
            else if (j - i < n) // the word told some rows apart: the next may tell these
                grandes.emplace_back(d, hs, leidos + 8);
            else // none: what all share beyond the word is skipped at once, so long shared
                 // beginnings cost one look, not one round every eight bytes
                grandes.emplace_back(d, hs, leidos + 8 + Compartidos(d, hs, leidos + 8));
        }
        i = j;
    }
    OrdenarPequenos(pequenos);
}

// How many bytes from `leidos` on the keys of [desde, hasta) all share, as far as a look of
// PalabrasDeVistazo words reaches and never past the end of the first one's key.
size_t Reorden::Compartidos(size_t desde, size_t hasta, size_t leidos) const {
    using Vistazo = std::array<quint64, PalabrasDeVistazo>;
    const auto mirar = [this, leidos](const Puesto& p, const Colacion& colacion) {
        Vistazo v{};
        Palabras(p, colacion, leidos, v.data(), v.size());
        return v;
    };
    const auto comunes = [](const Vistazo& a, const Vistazo& b) {
        for (size_t w = 0; w < a.size(); ++w)
            if (a[w] != b[w])
                return w * 8 + static_cast<size_t>(qCountLeadingZeroBits(a[w] ^ b[w]) / 8);
        return a.size() * 8;
    };
    const Vistazo primero = mirar(puestos_[desde], ColacionDe(0));
    size_t largo = 0; // up to the first one's end: its first zero byte
    while (largo < primero.size() * 8 && (primero[largo / 8] >> (56 - 8 * (largo % 8)) & 0xFF) != 0)
        ++largo;
    const size_t partes = PartesParalelas(hasta - desde, FilasPorHilo);
    std::vector<size_t> porParte(partes, largo);
    EnParalelo(hasta - desde, FilasPorHilo, [&](size_t h, size_t d, size_t hs) {
        const Colacion& colacion = ColacionDe(h);
        for (size_t i = desde + d; i < desde + hs && porParte[h] > 0; ++i)
            porParte[h] = std::min(porParte[h], comunes(primero, mirar(puestos_[i], colacion)));
    });
    return *std::min_element(porParte.begin(), porParte.end());
}

// Small groups shared out among the workers by their rows, each sorted on one thread.
void Reorden::OrdenarPequenos(const std::vector<Tramo>& grupos) {
    std::vector<size_t> antes(grupos.size() + 1, 0);
    for (size_t g = 0; g < grupos.size(); ++g)
        antes[g + 1] = antes[g] + (grupos[g].hasta - grupos[g].desde);
    EnParalelo(antes.back(), EmpatadasPorHilo, [&](size_t h, size_t desde, size_t hasta) {
        const Colacion& colacion = ColacionDe(h);
        for (size_t g = static_cast<size_t>(std::lower_bound(antes.begin(), antes.end(), desde) - antes.begin());
             g < grupos.size() && antes[g] < hasta; ++g)
            OrdenarSolo(grupos[g], colacion);
    });
}

// A group tied on its keys' first `leidos` bytes, on this thread: by their next word, in place, and
// each group tied on it in turn; nothing is kept beside the rows.
void Reorden::OrdenarSolo(const Tramo& grupo, const Colacion& colacion) const {
    std::vector<Tramo> pendientes{grupo};
    while (!pendientes.empty()) {
        const Tramo t = pendientes.back();
        pendientes.pop_back();
        OrdenarPorPalabras(t, colacion, pendientes);
    }
}

// One round of that: the groups still tied go to `empatados`.
void Reorden::OrdenarPorPalabras(const Tramo& tramo, const Colacion& colacion, std::vector<Tramo>& empatados) const {
    const size_t desde = tramo.desde;
    const size_t hasta = tramo.hasta;
    const size_t leidos = tramo.leidos;
    Puesto* const p = puestos_.get();
    if (hasta - desde <= PocasParaOtraRonda || (p[desde].bajo & 0xFF) == 0) {
        OrdenarEnteros(desde, hasta, colacion);
        return;
    }
    for (size_t i = desde; i < hasta; ++i)
        p[i].Poner(Palabra(p[i], colacion, leidos));
    std::sort(p + desde, p + hasta, PorPalabra);
    for (size_t i = desde; i < hasta;) {
        size_t j = i + 1;
        while (j < hasta && MismaPalabra(p[i], p[j]))
            ++j;
        if (j - i > 1)
            empatados.emplace_back(i, j, leidos + 8);
        i = j;
    }
}

// By the whole comparison, as the list orders rows whose words leave them tied.
void Reorden::OrdenarEnteros(size_t desde, size_t hasta, const Colacion& colacion) const {
    const auto antes = [this, &colacion](const Puesto& a, const Puesto& b) {
        const FilaLista& fa = *Fila(a.numero);
        const FilaLista& fb = *Fila(b.numero);
        thread_local QByteArray claveA;
        thread_local QByteArray claveB;
        ConstruirClaveEn(modo_, fa.Nombre(), fa.Ip(), *fa.tipo, claveA);
        ConstruirClaveEn(modo_, fb.Nombre(), fb.Ip(), *fb.tipo, claveB);
        return PorClaves(fa, claveA, fb, claveB, colacion);
    };
    std::sort(puestos_.get() + desde, puestos_.get() + hasta, antes);
}
