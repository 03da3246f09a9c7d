// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/BaseDeTipos.h"
#include "hostlist/Claves.h"
#include "hostlist/Entrada.h"

#include <QByteArray>

#include <memory>
#include <optional>
#include <vector>

class Colacion;
class LectorTexto;
class RegistrosDeTexto;
struct ListaPreparada;

// How records become a list: rows built, sorted and indexed apart from any list, on whatever thread
// the load runs on, and sharing the work out among the workers (Paralelo). A load holds copies of
// the list's collators, made when it is made, and copies those for each thread it uses: it may run
// on one thread while the list goes on with its own collators on another.
class CargaLista {
public:
    struct Opciones {
        Orden modo = Orden::PorNombre; // the sort mode the rows are prepared under
    };

    // The records of a load, in whichever form the caller has them.
    class Origen {
    public:
        // What the reader has not read (a data file's records): its bytes are taken, and become the
        // rows' storage when nothing else holds them.
        Origen(LectorTexto& lector);
        Origen(RegistrosDeTexto registros);
        Origen(std::vector<Entrada> entradas);
        // Records whose texts lie in `bytes`, each address right after its name's line end (as
        // LeerVistas leaves them); the list keeps the bytes instead of copying the texts.
        Origen(QByteArray bytes, std::vector<RegistroVista> registros);
        ~Origen();
        Origen(Origen&&) noexcept;
        Origen& operator=(Origen&&) noexcept;

    private:
        friend class CargaLista;
        struct Registros;
        std::unique_ptr<Registros> registros_;
    };

    // `colacion` is the list's, copied here, on the caller's thread; `baseTipos` the type list's
    // BaseParaCargar(), held until the first Preparar is done.
    CargaLista(const Colacion& colacion, BaseDeTipos baseTipos, Opciones opciones);
    ~CargaLista();
    CargaLista(CargaLista&&) noexcept;
    CargaLista& operator=(CargaLista&&) noexcept;

    Orden Modo() const { return opciones_.modo; }

    // What inserting the records one after another into an empty list would leave, with the types
    // they offer sorted for the type list: a later record of a name replaces an earlier one. On one
    // thread at a time.
    std::unique_ptr<ListaPreparada> Preparar(Origen origen);

    // Whether the text's records, after `ultimo` when it holds one, stand in strictly ascending order
    // under the load's sort mode: inserted into an empty list, each would be listed as it stands and
    // in turn, none replacing another. `ultimo` is then the last of them (views into the records'
    // bytes).
    bool EnOrdenEstricto(const RegistrosDeTexto& registros, std::optional<RegistroVista>& ultimo);

private:
    std::unique_ptr<ListaPreparada> PrepararVistas(QByteArray bytes, std::vector<RegistroVista> registros);
    std::unique_ptr<ListaPreparada> PrepararTexto(RegistrosDeTexto registros);

    Opciones opciones_;
    std::unique_ptr<Colacion> colacion_;
    BaseDeTipos baseTipos_;
};
