// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/Entrada.h"
#include "hostlist/Historial.h"

#include <optional>
#include <vector>

class ListaEntradas;

// The effects applied to the list that its file does not hold yet, in the order they were made: what
// a save must write, and what is applied again onto an outside version of the file once it has been
// taken in. An effect that no longer applies there (its entry gone, or changed by others) is dropped.
class EfectosPendientes {
public:
    enum class Efecto { Poner, Quitar, Direccion, Marcador, Paso };
    struct Pendiente {
        Efecto efecto;
        Entrada entrada;
        Entrada base; // Marcador: the entry as it was when its lookup failed; Paso: as the step left it
        bool delBarrido = false;
        bool sinBase = false;    // Paso: the step left no entry of the name
        bool sinEntrada = false; // Paso: it takes the entry out
    };
    // The change from a step's `antes` to its `despues`, applied only where `antes` still stands.
    static Pendiente DePaso(const CambioEntrada& cambio);

    explicit EfectosPendientes(ListaEntradas& lista) : lista_(lista) {}

    // Applied to the list and kept; false when it no longer applies, and is dropped.
    bool Aplicar(const Pendiente& p);
    // Additions, applied as one insertion.
    void Poner(std::vector<Entrada> entradas);
    // An undo's or a redo's changes; false when none of them applied.
    bool AplicarPasos(std::vector<Pendiente> pasos);
    // Kept only: the list has it already (a sweep put the entry back itself).
    void Apuntar(Pendiente p) { pendientes_.push_back(std::move(p)); }
    // Onto the list just taken in from the file: those that no longer apply are dropped.
    void Reaplicar();
    // The sweep's own, whose results are dropped.
    void QuitarDelBarrido();
    // The file holds them now.
    void Vaciar() { pendientes_.clear(); }

    int Cuenta() const { return static_cast<int>(pendientes_.size()); }
    bool Vacio() const { return pendientes_.empty(); }
    // Some of them are a command's, not a failed re-check's placeholder: the next save must write them.
    bool PorGuardar() const;

private:
    bool AplicarUno(const Pendiente& p); // to the list only
    // Paso: `ahora`, the entry of its name (none: nullopt), is as the step left it.
    static bool ComoLoDejo(const Pendiente& p, const std::optional<Entrada>& ahora);
    void AplicarVarios(std::vector<Pendiente>& pasos); // keeps those that applied

    ListaEntradas& lista_;
    std::vector<Pendiente> pendientes_;
};
