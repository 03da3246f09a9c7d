// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// An entry's type as the list of entries keeps it: the one copy of that text the list stores,
// whose bytes stay where they are, unchanged, while the list holds them. So bytes met again at the
// same address are the same text, and the type list knows a text it met by its address alone.
// Only the list of entries makes these, from its own copies: no other bytes can pass for one.
class TipoGuardado {
public:
    const QByteArray& Texto() const { return *texto_; }
    const char* Direccion() const { return texto_->constData(); }
    qsizetype Largo() const { return texto_->size(); }

private:
    friend class ListaEntradas;
    explicit TipoGuardado(const QByteArray& texto) : texto_(&texto) {}

    const QByteArray* texto_;
};
