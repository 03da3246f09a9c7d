// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/CargaLista.h"
#include "hostlist/Claves.h"
#include "hostlist/Colacion.h"
#include "hostlist/Entrada.h"
#include "hostlist/Reorden.h"
#include "hostlist/TipoGuardado.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QVariant>

#include <QByteArrayView>

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class IndiceNombres;
class ListaTipos;
struct FilaLista;
struct ListaPreparada;

// The server list: the one copy of the entries, in ascending key order. Position = row.
//
// The rows and their texts live in blocks the list owns: the bytes of a loaded file (its entries
// are views into them, nothing copied; a load packs them in place when it holds them alone),
// copies of texts inserted since, blocks of rows, one copy of each type. Nothing but the list's own
// rows points into those blocks, and they are let go only when the list is emptied (a reload), all
// at once and together with every row, so no row can see a block that has gone. What leaves the
// list is a copy (EntradaEn) or a view that holds until the list next changes (NombreEn, IpEn,
// TextoEn), as a container's references do.
class ListaEntradas : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Columna { ColOrden = 0, ColIP = 1, ColServidor = 2, ColTipo = 3, NumColumnas = 4 };

    explicit ListaEntradas(ListaTipos& tipos, QObject* parent = nullptr);
    ~ListaEntradas() override;

    Orden ModoOrden() const { return modoOrden_; }
    // Only the key of entries inserted later changes; callers empty and reload the list.
    void SetModoOrden(Orden modo) { modoOrden_ = modo; }
    // The entries listed, under another sort mode: what SetModoOrden, then Vaciar and InsertarVarias
    // of the entries in list order leave. The rows stay where they are; only their order changes.
    void Reordenar(Orden modo);
    // The same apart: the rows' order under `modo`, to be found on any thread (Reorden::Ordenar)
    // while the list goes on. Made on the list's thread; should the list let its rows go meanwhile,
    // the Reorden keeps them.
    Reorden NuevoReorden(Orden modo) const;
    // The order found put in place, in one reset; false, and nothing done, when the list changed
    // since the Reorden was made.
    bool PonerOrden(const Reorden& hecho);

    // Replaces the entry of the same name (exact bytes), places the new one by its key and adds
    // its type to the type list.
    void InsertarEntrada(QByteArray nombre, QByteArray ip, QByteArray tipo);
    // Inserting many at once, in this order: the same list and type list as one call each.
    void InsertarVarias(std::vector<Entrada> entradas);
    // The same for records in any form a load takes: a data file's bytes are kept, and when nothing
    // else holds them the names and addresses are packed at their front and the rest given back.
    void InsertarVarias(CargaLista::Origen origen);

    // A load of what InsertarVarias would put into an empty list, to prepare apart, on any thread:
    // under `modo` when given, as the list would hold it after SetModoOrden(modo). Made on the
    // list's thread; nothing of the list is used after that.
    CargaLista NuevaCarga(std::optional<Orden> modo = std::nullopt) const;
    // Vaciar, then the prepared rows as InsertarVarias would have put them, under the sort mode they
    // were prepared under, in one reset. Gives back what the list held before and what of `nueva`
    // it did not take, for the caller to let go where it likes (a big list's freeing takes time).
    std::unique_ptr<ListaPreparada> Sustituir(std::unique_ptr<ListaPreparada> nueva);

    int Cuenta() const { return static_cast<int>(filas_.size()); }
    Entrada EntradaEn(int pos) const; // a copy
    QByteArrayView NombreEn(int pos) const;
    QByteArrayView IpEn(int pos) const;
    const QByteArray& TipoEn(int pos) const;
    // The same text as the list stores it, for the type list to know it by its address.
    TipoGuardado TipoGuardadoEn(int pos) const { return TipoGuardado(TipoEn(pos)); }
    // The text of column ColIP, ColServidor or ColTipo; empty for another.
    QByteArrayView TextoEn(int pos, int columna) const;
    int PosicionDe(const QByteArray& nombre) const; // -1 when no entry has that name
    // A copy of the entry of that name, its row not looked for; nothing when none has it.
    std::optional<Entrada> EntradaDe(const QByteArray& nombre) const;
    void Eliminar(int pos);
    void Vaciar();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The columns' captions and alignment are the window's to give; cells align as their header.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;

signals:
    // After rows came in: an insertion, each InsertarVarias, a Sustituir that brought rows (a
    // reload, a re-sort). The count the "Tipo" width follows; a removal sends nothing.
    void FilasAnadidas(int cuenta);

private:
    using Fila = FilaLista;
    bool Antes(const Fila& a, const Fila& b) const;
    void Incorporar(std::unique_ptr<ListaPreparada> nueva);
    void CambiarPor(ListaPreparada& nueva);
    int PosicionDeFila(const Fila& f) const;

    ListaTipos& tipos_;
    Colacion colacion_;
    Orden modoOrden_ = Orden::PorNombre;
    std::vector<Fila*> filas_; // display order; plain pointers so an insertion is one memmove
    std::unique_ptr<IndiceNombres> porNombre_;
    // Where the rows and their texts live until the list is emptied.
    std::vector<QByteArray> textos_;               // files' bytes, copies of inserted texts
    std::vector<std::unique_ptr<Fila[]>> bloques_; // rows
    size_t libresEnBloque_ = 0;                    // rows left in the last block, for one insertion after another
    std::vector<std::unique_ptr<std::deque<QByteArray>>>
        tiposGuardados_; // one copy of each type per load, one for each entry inserted alone
    std::array<QHash<int, QVariant>, NumColumnas> cabeceras_; // by role
    // Blocks let go while a Reorden reads them: kept until the last of those ends.
    struct Retenidos;
    void Retener(std::vector<QByteArray>& textos, std::vector<std::unique_ptr<Fila[]>>& bloques,
                 std::vector<std::unique_ptr<std::deque<QByteArray>>>& tipos);
    std::shared_ptr<Retenidos> retenidos_;
    quint64 cambios_ = 0; // every change of the rows or their order, counted
};
