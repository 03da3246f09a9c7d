// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>
#include <QHash>

class QAbstractItemModel;
class QModelIndex;
class QTableView;

// The server list as a screen reader meets it: a table of the columns the user sees ("Dirección IP",
// "Servidor", "Tipo"), their captions as column headers, one row per entry. The zero-wide sort-key
// column stays out of it, and so do the hidden row numbers. Its children are the three header cells,
// then the cells row by row.
class ListaAccesible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit ListaAccesible(QTableView* vista);
    ~ListaAccesible() override;

    // The model column a reader's column shows, and back (-1: a column the reader is not shown).
    static int ColumnaDelModelo(int columna);
    static int ColumnaDelLector(int columnaModelo);
    // The child index of a cell, for the events the view sends about it; -1 for one not shown.
    static int IndiceDe(const QModelIndex& indice);
    // What the view tells readers when its current entry or its selection changes: the event Qt's
    // table view would send, about the cells shown.
    static void AvisarActual(QTableView* vista, const QModelIndex& actual);
    static void AvisarSeleccion(QTableView* vista, const QModelIndex& seleccionada, bool anadida);

    void* interface_cast(QAccessible::InterfaceType tipo) override;
    int childCount() const override;
    QAccessibleInterface* child(int indice) const override;
    int indexOfChild(const QAccessibleInterface* hijo) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // QAccessibleTableInterface.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int fila, int columna) const override;
    int columnCount() const override;
    int rowCount() const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int columna) const override;
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int fila) const override;
    // The selection is the user's, through the window's own commands.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* evento) override;

    QTableView* Vista() const;
    // The header cell of a reader's column.
    QAccessibleInterface* Cabecera(int columna) const;

private:
    QAccessibleInterface* Celda(int fila, int columna, bool cabecera) const;
    void Olvidar();

    // The cells handed out so far, by row and column (row -1: a header), as Qt keeps its own.
    mutable QHash<QPair<int, int>, QAccessible::Id> celdas_;
};
