// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/OrdenDeFilas.h"

#include "hostlist/Colacion.h"
#include "hostlist/IndiceNombres.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace OrdenDeFilas {

namespace {

// The key's beginning that names and types make, as the key folds them; none where the address
// comes first.
std::optional<std::array<Colacion::Parte, 2>> PartesDelPrincipio(Orden modo, QByteArrayView nombre,
                                                                 QByteArrayView tipo) {
    const std::array<unsigned char, 256>* pliegue = &TablaNormalizar();
    if (modo == Orden::PorNombre)
        return std::array<Colacion::Parte, 2>{{{nombre, pliegue}, {tipo, pliegue}}};
    if (modo == Orden::PorTipo)
        return std::array<Colacion::Parte, 2>{{{tipo, pliegue}, {nombre, pliegue}}};
    return std::nullopt;
}

} // namespace

std::optional<bool> AntesPorPrincipios(const FilaLista& a, const FilaLista& b, const Colacion& colacion) {
    if (a.modo != b.modo)
        return std::nullopt;
    const auto pa = PartesDelPrincipio(a.modo, a.Nombre(), *a.tipo);
    const auto pb = PartesDelPrincipio(b.modo, b.Nombre(), *b.tipo);
    if (!pa || !pb)
        return std::nullopt;
    const std::optional<int> r = colacion.CompararOrdenDePrincipios({(*pa)[0], (*pa)[1]}, {(*pb)[0], (*pb)[1]});
    if (!r)
        return std::nullopt;
    return *r < 0;
}

bool Desempate(const FilaLista& a, const FilaLista& b, const Colacion& colacion) {
    // A record repeated in the file: nothing to build.
    if (a.tipo == b.tipo && a.modo == b.modo && a.Nombre() == b.Nombre() && a.Ip() == b.Ip())
        return false;
    if (const std::optional<bool> r = AntesPorPrincipios(a, b, colacion))
        return *r;
    // One pair of buffers per thread: a big load compares a million rows.
    thread_local QByteArray claveA;
    thread_local QByteArray claveB;
    ConstruirClaveEn(a.modo, a.Nombre(), a.Ip(), *a.tipo, claveA);
    ConstruirClaveEn(b.modo, b.Nombre(), b.Ip(), *b.tipo, claveB);
    return PorClaves(a, claveA, b, claveB, colacion);
}

bool PorClaves(const FilaLista& a, const QByteArray& claveA, const FilaLista& b, const QByteArray& claveB,
               const Colacion& colacion) {
    // The same key twice (a name listed twice, say) is equal under the collator too.
    if (claveA == claveB)
        return a.Nombre() < b.Nombre();
    if (const int c = colacion.CompararOrden(claveA, claveB); c != 0)
        return c < 0;
    if (const int c = colacion.Comparar(claveA, claveB); c != 0)
        return c < 0;
    return claveA < claveB;
}

void LlenarFila(FilaLista& f, Orden modo, QByteArrayView nombre, quint8 salto, QByteArrayView ip,
                const QByteArray* tipo, const Colacion& colacion, quint64* siguientes, QByteArray* claveHecha) {
    f.nombre = nombre.data();
    f.largoNombre = static_cast<quint32>(nombre.size());
    f.salto = salto;
    f.largoIp = static_cast<quint32>(ip.size());
    f.tipo = tipo;
    f.modo = modo;
    f.sustituida = false;
    quint64 palabras[1 + PalabrasDeCarga] = {};
    const size_t cuantas = siguientes == nullptr ? 1 : std::size(palabras);
    if (claveHecha == nullptr) {
        PalabrasDeClave(modo, nombre, ip, *tipo, colacion, palabras, cuantas);
    } else {
        ConstruirClaveEn(modo, nombre, ip, *tipo, *claveHecha);
        colacion.PrefijoOrden(*claveHecha, palabras, cuantas);
    }
    f.prefijo = palabras[0];
    if (siguientes != nullptr)
        std::copy(palabras + 1, std::end(palabras), siguientes);
    f.hash = IndiceNombres::HashDe(nombre);
}

void PalabrasDeClave(Orden modo, QByteArrayView nombre, QByteArrayView ip, QByteArrayView tipo,
                     const Colacion& colacion, quint64* palabras, size_t cuantas, size_t desde) {
    // Names and types mostly give their words by table, read as the key folds them: no key built.
    if (const auto partes = PartesDelPrincipio(modo, nombre, tipo);
        partes && colacion.PrefijoPorPartes({(*partes)[0], (*partes)[1]}, palabras, cuantas, desde))
        return;
    // One buffer per thread: a big load or a re-sort looks at a million keys. A character weighs a
    // byte of key or more, so a beginning a word longer than the bytes asked for mostly does.
    thread_local QByteArray clave;
    const qsizetype minimo = static_cast<qsizetype>(desde) + 8 * static_cast<qsizetype>(cuantas) + 8;
    if (!ConstruirPrincipioDeClaveEn(modo, nombre, ip, tipo, clave, minimo) &&
        colacion.PrefijoOrdenDePrincipio(clave, palabras, cuantas, desde))
        return;
    ConstruirClaveEn(modo, nombre, ip, tipo, clave);
    colacion.PrefijoOrden(clave, palabras, cuantas, desde);
}

int SaltoHastaIp(const RegistroVista& r) {
    if (r.ip.isEmpty())
        return 0;
    const std::ptrdiff_t d = r.ip.data() - (r.nombre.data() + r.nombre.size());
    return d >= 0 && d <= 255 ? static_cast<int>(d) : -1;
}

} // namespace OrdenDeFilas
