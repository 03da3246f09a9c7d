// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/Claves.h"
#include "hostlist/Entrada.h"
#include "hostlist/FilaLista.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <cstddef>
#include <optional>

class Colacion;

// The order of the list's rows, and how a row is filled for it: what the list and a load share.
namespace OrdenDeFilas {

// Words of sort key a load holds for each row beyond the row's own, while it sorts.
inline constexpr size_t PalabrasDeCarga = 2;

// Rows whose first eight bytes of sort key are equal.
bool Desempate(const FilaLista& a, const FilaLista& b, const Colacion& colacion);
// The same where their names and types tell it by table, without building their keys; nothing where not.
std::optional<bool> AntesPorPrincipios(const FilaLista& a, const FilaLista& b, const Colacion& colacion);
// The same, the rows' keys built.
bool PorClaves(const FilaLista& a, const QByteArray& claveA, const FilaLista& b, const QByteArray& claveB,
               const Colacion& colacion);

// Collation without hyphens and apostrophes, then with them, then the bytes, then the name: a total
// order, so equal keys still sort the same way every time and a save is reproducible. The first
// eight bytes of the first stage's sort key settle most comparisons; the rest compare the keys'
// texts under the collator, so no sort key is built whole.
inline bool Antes(const FilaLista& a, const FilaLista& b, const Colacion& colacion) {
    if (a.prefijo != b.prefijo)
        return a.prefijo < b.prefijo;
    return Desempate(a, b, colacion);
}

// Fills the row for a name whose address follows it after `salto` bytes; with `siguientes`, the
// PalabrasDeCarga words of sort key after the row's own go there; with `clave`, the key built for them.
void LlenarFila(FilaLista& f, Orden modo, QByteArrayView nombre, quint8 salto, QByteArrayView ip,
                const QByteArray* tipo, const Colacion& colacion, quint64* siguientes = nullptr,
                QByteArray* clave = nullptr);

// The first `cuantas` words of sort key from byte `desde` of an entry's key under the mode, the key
// built only as far as they need.
void PalabrasDeClave(Orden modo, QByteArrayView nombre, QByteArrayView ip, QByteArrayView tipo,
                     const Colacion& colacion, quint64* palabras, size_t cuantas, size_t desde = 0);

// Bytes from a name's end to its address's start; -1 when the address does not follow within reach.
int SaltoHastaIp(const RegistroVista& r);

} // namespace OrdenDeFilas
