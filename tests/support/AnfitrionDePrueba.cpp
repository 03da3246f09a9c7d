// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/AnfitrionDePrueba.h"

#include "hostlist/DatosFichero.h"
#include "hostlist/EInOutError.h"

#include <cerrno>

// Stands in for the window during a sweep: each call acts on a real list or on the data file in
// the current directory, and leaves a record the test reads afterwards. Saving writes whatever the
// list holds at that moment, and reloading empties the list before reading the file back.
QString AnfitrionDePrueba::Ruta() const {
    return NombreFicheroDatos;
}

void AnfitrionDePrueba::InsertarEntrada(const QByteArray& nombre, const QByteArray& ip, const QByteArray& tipo) {
    insertadas.push_back({nombre, ip, tipo});
    lista.InsertarEntrada(nombre, ip, tipo);
    ordenTrasInsertar.push_back(Nombres());
}

void AnfitrionDePrueba::EntradaComprobada(const QByteArray& nombre, const QByteArray& antes, const QByteArray& ahora) {
    comprobadas.push_back({nombre, antes, ahora});
    if (alComprobar)
        alComprobar(nombre);
}

void AnfitrionDePrueba::GuardarDatos() {
    // The count goes up before the comparison, so saves are numbered from 1 and 0 matches none.
    // With `fallarGuardado` at 2, the second save throws without calling `alGuardar` or touching
    // the file, and the third writes again.
    if (++guardados == fallarGuardado)
        throw EInOutError(ENOSPC);
    if (alGuardar)
        alGuardar();
    EscribirFicheroDatos(lista, tipos);
}

void AnfitrionDePrueba::VaciarLista() {
    lista.Vaciar();
}

void AnfitrionDePrueba::RecargarLista() {
    ++recargas;
    lista.Vaciar();
    LeerFicheroDatos(lista);
}

std::vector<QByteArray> AnfitrionDePrueba::Nombres() const {
    std::vector<QByteArray> r;
    for (int i = 0; i < lista.Cuenta(); ++i)
        r.push_back(lista.EntradaEn(i).nombre);
    return r;
}

std::vector<Entrada> AnfitrionDePrueba::Entradas() const {
    std::vector<Entrada> r;
    for (int i = 0; i < lista.Cuenta(); ++i)
        r.push_back(lista.EntradaEn(i));
    return r;
}
