#pragma once

#include "hostlist/Claves.h"
#include "hostlist/Colacion.h"
#include "hostlist/Entrada.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QVariant>

#include <array>

#include <memory>
#include <string>
#include <vector>

class IndiceNombres;
class ListaTipos;
struct FilaLista;

// The server list: the one copy of the entries, in ascending key order. Position = row.
class ListaEntradas : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Columna { ColOrden = 0, ColIP = 1, ColServidor = 2, ColTipo = 3, NumColumnas = 4 };

    explicit ListaEntradas(ListaTipos& tipos, QObject* parent = nullptr);
    ~ListaEntradas() override;

    Orden ModoOrden() const { return modoOrden_; }
    // Only the key of entries inserted later changes; callers empty and reload the list.
    void SetModoOrden(Orden modo) { modoOrden_ = modo; }

    // Replaces the entry of the same name (exact bytes), places the new one by its key and adds
    // its type to the type list.
    void InsertarEntrada(QByteArray nombre, QByteArray ip, QByteArray tipo);
    // Inserting many at once, in this order: the same list and type list as one call each.
    void InsertarVarias(std::vector<Entrada> entradas);

    int Cuenta() const { return static_cast<int>(filas_.size()); }
    const Entrada& EntradaEn(int pos) const;
    int PosicionDe(const QByteArray& nombre) const; // -1 when no entry has that name
    void Eliminar(int pos);
    void Vaciar();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The columns' captions and alignment are the window's to give; cells align as their header.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;

signals:
    // After every insertion (once for InsertarVarias): the count the "Tipo" width follows.
    void EntradaInsertada(int cuenta);

private:
    using Fila = FilaLista;
    bool Antes(const Fila& a, const Fila& b) const { return Antes(a, b, colacion_); }
    static bool Antes(const Fila& a, const Fila& b, const Colacion& colacion);
    static bool Desempate(const Fila& a, const Fila& b, const Colacion& colacion);
    static QByteArray OrdenDe(const Fila& f, const Colacion& colacion);
    // The row, with its sort key appended to `claves`.
    std::unique_ptr<Fila> NuevaFila(Entrada e, const Colacion& colacion, std::string& claves) const;
    std::vector<Fila*> NuevasFilas(std::vector<Entrada>& entradas, std::vector<std::unique_ptr<Fila>>& duenas) const;
    int PosicionDeFila(const Fila& f) const;

    ListaTipos& tipos_;
    Colacion colacion_;
    Orden modoOrden_ = Orden::PorNombre;
    std::vector<Fila*> filas_;          // display order; plain pointers so an insertion is one memmove
    std::unique_ptr<IndiceNombres> porNombre_; // owns the rows
    std::array<QHash<int, QVariant>, NumColumnas> cabeceras_; // by role
};
