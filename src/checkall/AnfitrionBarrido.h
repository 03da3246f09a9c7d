#pragma once

#include "hostlist/Entrada.h"

#include <QByteArray>

#include <vector>

// One entry whose address a sweep found changed.
struct CambioBarrido {
    QByteArray nombre;
    QByteArray antes; // when the sweep began
    QByteArray ahora;
};

// How a sweep ended, for the main window's summary.
struct ResultadoBarrido {
    int total = 0;                      // entries in the list when the sweep began
    int comprobadas = 0;                // entries whose lookup ended and whose result went back into the list
    std::vector<CambioBarrido> cambios; // in the order they were checked
    bool interrumpido = false;          // stopped before the last entry
    bool recargada = false;             // an error: the list is the one saved when the sweep began
    bool avisar = true;                 // false when the program is ending
};

// What the check-all window needs of the main window, and nothing more.
class AnfitrionBarrido {
public:
    virtual ~AnfitrionBarrido() = default;
    virtual void InsertarEntrada(const QByteArray& nombre, const QByteArray& ip, const QByteArray& tipo) = 0;
    // Many at once, leaving the list as one call each would.
    virtual void InsertarVarias(std::vector<Entrada> entradas) {
        for (const Entrada& e : entradas)
            InsertarEntrada(e.nombre, e.ip, e.tipo);
    }
    virtual void GuardarDatos() = 0; // throws EInOutError
    virtual void VaciarLista() = 0;
    virtual void RecargarLista() = 0; // empties the list and loads the data file again
    // An entry is back in the list with the address its lookup gave; `antes` is the one it had when
    // the sweep began.
    virtual void EntradaComprobada(const QByteArray& nombre, const QByteArray& antes, const QByteArray& ahora) {
        (void)nombre, (void)antes, (void)ahora;
    }
    virtual void BarridoTerminado(const ResultadoBarrido& resultado) = 0; // the sweep has ended, well or not
};
