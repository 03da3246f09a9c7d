// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/AnfitrionBarrido.h"
#include "hostlist/Entrada.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/ListaTipos.h"

#include <QByteArray>

#include <functional>
#include <vector>

// The list a sweep refills, with no window: a real list and the real data file, and what the sweep
// did to them.
class AnfitrionDePrueba : public AnfitrionBarrido {
public:
    QString Ruta() const override;
    void InsertarEntrada(const QByteArray& nombre, const QByteArray& ip, const QByteArray& tipo) override;
    void EntradaComprobada(const QByteArray& nombre, const QByteArray& antes, const QByteArray& ahora) override;
    void GuardarDatos() override; // fallarGuardado, then alGuardar, then the real save
    void VaciarLista() override;
    void RecargarLista() override;

    std::vector<QByteArray> Nombres() const;
    std::vector<Entrada> Entradas() const;

    ListaTipos tipos;
    ListaEntradas lista{tipos};
    std::vector<Entrada> insertadas;
    std::vector<std::vector<QByteArray>> ordenTrasInsertar; // the names after each insertion
    std::vector<Entrada> comprobadas;                       // name, address before, address now
    std::function<void(const QByteArray&)> alComprobar;
    int guardados = 0;
    int fallarGuardado = 0; // the number of the save that fails with ENOSPC; 0: none
    std::function<void()> alGuardar;
    int recargas = 0;
};
