// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/Entrada.h"

#include <memory>
#include <vector>

class QEventLoop;
class QWidget;
class Resolvedor;

// Looks up the names of many entries at once, a few at a time, in a modal progress dialog titled
// "Importar lista": "Comprobando " and the name waited for, a bar "N de M" and "Cancelar". Each
// name is resolved as the lookup component resolves it: a numeric address is its own answer, a
// name too long or one the resolver refuses to start fails; a name that does not resolve gets
// the placeholder.
class ComprobacionVarias {
public:
    static constexpr int MaximoEnCurso = 16;

    ComprobacionVarias(QWidget* dueno, std::shared_ptr<Resolvedor> resolvedor)
        : dueno_(dueno), resolvedor_(std::move(resolvedor)) {}

    // Fills in the address of every entry that has none. False when "Cancelar" ended it first (or
    // the program is quitting); the entries are then half filled.
    bool Comprobar(std::vector<Entrada>& entradas);
    // Ends the lookups under way as "Cancelar" does.
    void Cancelar();

private:
    QWidget* dueno_;
    std::shared_ptr<Resolvedor> resolvedor_;
    QEventLoop* bucle_ = nullptr; // while Comprobar waits
    bool cancelada_ = false;
};
