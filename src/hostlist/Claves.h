// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/Entrada.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <array>
#include <optional>

// Sort modes: 1 by address, 2 by server name, 3 by type.
enum class Orden : quint8 { PorIP = 1, PorNombre = 2, PorTipo = 3 };

// Folds to capitals: a-z and the six small Spanish letters á é í ñ ó ú; nothing else changes.
QByteArray Normalizar(const QByteArray& texto);
// Normalizar byte by byte: it maps each byte to one byte, so folding as a text is read gives what
// folding it first would, without a copy.
const std::array<unsigned char, 256>& TablaNormalizar();
// Pads every dotted group to three characters so dotted addresses order numerically; an IPv6 address
// gets a key of its own that sorts after them.
QByteArray ClaveIP(const QByteArray& ip);
// The joined key of an entry under a sort mode.
QByteArray ConstruirClave(Orden modoOrden, const Entrada& e);
// The same key into `destino`, whose room is reused.
void ConstruirClaveEn(Orden modoOrden, const Entrada& e, QByteArray& destino);
// The same from the three texts.
void ConstruirClaveEn(Orden modoOrden, QByteArrayView nombre, QByteArrayView ip, QByteArrayView tipo,
                      QByteArray& destino);
// The key's parts in order into `destino` until it holds at least `minimo` bytes: most looks at a key
// need only its beginning. Whether it is the whole key.
bool ConstruirPrincipioDeClaveEn(Orden modoOrden, QByteArrayView nombre, QByteArrayView ip, QByteArrayView tipo,
                                 QByteArray& destino, qsizetype minimo);

// A key that begins with a whole dotted key of four groups (its first digit below 9) or an IPv6 key
// without a zone: that beginning as bytes whose order is its digits' order, and how many bytes of
// the key it took. Under a collator that orders digits as their values and lets a text be cut
// before each of them, keys so begun order as these bytes and then what follows.
struct DireccionCompacta {
    std::array<char, 24> bytes; // none zero
    quint8 largo;               // 8 or 24
    quint8 enClave;             // 15 or 50
};
std::optional<DireccionCompacta> DireccionAlPrincipio(QByteArrayView clave);
// The first nine bytes of the key whose DireccionCompacta's first eight bytes are `palabra`
// (big-endian): they hold all its first word of collation key needs, and what may follow.
// They depend on its first five bytes alone.
std::array<char, 9> PrincipioDeDireccion(quint64 palabra);
