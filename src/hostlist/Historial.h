// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/Claves.h"
#include "hostlist/Entrada.h"

#include <QByteArray>
#include <QObject>

#include <deque>
#include <optional>
#include <vector>

// One entry as a step found it and as it left it; absent where it did not exist, or went.
struct CambioEntrada {
    QByteArray nombre;
    std::optional<Entrada> antes;
    std::optional<Entrada> despues;
};

// One change the user made to the list, as one step to undo or redo.
struct PasoHistorial {
    enum class Clase { Quitar, Anadir, Recomprobar, Reordenar, Importar, Barrido };
    Clase clase = Clase::Anadir;
    std::vector<CambioEntrada> cambios;
    Orden ordenAntes = Orden::PorNombre; // a re-sort: the order it left, and the one it set
    Orden ordenDespues = Orden::PorNombre;

    bool Vacio() const { return clase != Clase::Reordenar && cambios.empty(); }
    // The same step the other way round: what undoing it does.
    PasoHistorial Inverso() const;
};

// What an undo or a redo did: the changes it made, in the step's own direction (for an undo, from
// `despues` back to `antes`), and how many entries it left as another program had left them.
struct PasoHecho {
    PasoHistorial paso;
    int cambiadas = 0;
};

// The steps that can be undone and redone while the window is open, in memory only. A new step drops
// what could be redone; past the limit, the oldest step goes.
class Historial : public QObject {
    Q_OBJECT
public:
    static constexpr int MaximoPasos = 100;

    using QObject::QObject;

    void Registrar(PasoHistorial paso);
    bool PuedeDeshacer() const { return !deshacer_.empty(); }
    bool PuedeRehacer() const { return !rehacer_.empty(); }
    int PasosADeshacer() const { return static_cast<int>(deshacer_.size()); }
    int PasosARehacer() const { return static_cast<int>(rehacer_.size()); }

    // The step to undo (or redo), taken off its side. Once done, what of it was done goes to the
    // other side; a step none of which could be done is spent.
    PasoHistorial TomarDeshacer();
    PasoHistorial TomarRehacer();
    void Deshecho(PasoHistorial hecho);
    void Rehecho(PasoHistorial hecho);

signals:
    void Cambiado();

private:
    std::deque<PasoHistorial> deshacer_; // the newest last
    std::vector<PasoHistorial> rehacer_;
};
