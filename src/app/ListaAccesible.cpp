// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ListaAccesible.h"

#include "hostlist/ListaEntradas.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTableView>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace {

// Shows the list to assistive technology as a grid: one row of column headers, then the data rows,
// with columns counted from ColIP. Children are numbered headers first and then cells row by row;
// child, indexOfChild and the events sent by AvisarActual and AvisarSeleccion share that numbering
// and have to change together. Cells are made on demand by Celda and registered with Qt, and
// celdas_ keeps their ids so that the same place gives the same object. They hold only a position
// and read the view each time; Olvidar drops them when rows move.
constexpr int PrimeraColumna = ListaEntradas::ColIP;
// With ColIP at 1 and NumColumnas at 4, for example, the reader would see 3 columns, numbered 0 to
// 2.
constexpr int Columnas = ListaEntradas::NumColumnas - PrimeraColumna;

// One cell of the list, or one column header (row -1), as the table hands it out. It asks the view
// for everything each time, so it stays true while the list changes under it; the table forgets its
// cells when rows come or go, and a reader asks again.
class CeldaAccesible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    CeldaAccesible(QTableView* vista, int fila, int columna) : vista_(vista), fila_(fila), columna_(columna) {}

    // A header offers no cell interface, so it is known by its role alone. The cast matters: with
    // two bases, the void pointer has to point at the cell interface's own part of the object.
    void* interface_cast(QAccessible::InterfaceType tipo) override {
        return tipo == QAccessible::TableCellInterface && fila_ >= 0 ? static_cast<QAccessibleTableCellInterface*>(this)
                                                                     : nullptr;
    }
    // Row -1 is below any row count, so headers stay valid while the list is empty. A cell turns
    // invalid when the view is gone or its row no longer exists.
    bool isValid() const override {
        return vista_ && vista_->model() && fila_ < vista_->model()->rowCount() && columna_ >= 0 && columna_ < Columnas;
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return vista_ ? vista_->window()->windowHandle() : nullptr; }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation = QAccessible::AllRelations) const override {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // Asks Qt for the view's interface each time instead of keeping a pointer; indexOfChild
    // compares this result with itself to know its own cells.
    QAccessibleInterface* parent() const override {
        return vista_ ? QAccessible::queryAccessibleInterface(vista_) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override {
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Value))
            return {};
        const int columnaModelo = ListaAccesible::ColumnaDelModelo(columna_);
        // A header has a name but no value; a data cell gives its displayed text for both.
        if (fila_ < 0)
            return t == QAccessible::Name
                       ? vista_->model()->headerData(columnaModelo, Qt::Horizontal, Qt::DisplayRole).toString()
                       : QString();
        return Indice().data(Qt::DisplayRole).toString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid())
            return {};
        const int columnaModelo = ListaAccesible::ColumnaDelModelo(columna_);
        if (fila_ < 0) {
            const QHeaderView* cabecera = vista_->horizontalHeader();
            // The section's position already takes horizontal scrolling into account; it is
            // relative to the header's viewport, hence the mapping to screen coordinates.
            const QRect zona(cabecera->sectionViewportPosition(columnaModelo), 0, cabecera->sectionSize(columnaModelo),
                             cabecera->height());
            return QRect(cabecera->viewport()->mapToGlobal(zona.topLeft()), zona.size());
        }
        // For a row scrolled out of sight this lies outside the viewport, which is how state()
        // finds the cell invisible.
        const QRect zona = vista_->visualRect(Indice());
        return QRect(vista_->viewport()->mapToGlobal(zona.topLeft()), zona.size());
    }
    QAccessible::Role role() const override { return fila_ < 0 ? QAccessible::ColumnHeader : QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State s;
        // Comes first because what follows uses the view and its model without checking them.
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const QRect visible = vista_->viewport()->rect();
        const QRect zona = fila_ < 0 ? QRect() : vista_->visualRect(Indice());
        if (fila_ >= 0) {
            s.invisible = !visible.intersects(zona);
            s.selectable = true;
            s.focusable = true;
            s.selected = isSelected();
            const QModelIndex actual = vista_->currentIndex();
            // Focus needs three things: the view has the keyboard, the current row is this one,
            // and its column, counted as the reader does, is this one.
            s.focused = vista_->hasFocus() && actual.row() == fila_ &&
                        ListaAccesible::ColumnaDelLector(actual.column()) == columna_;
        }
        return s;
    }

    // QAccessibleTableCellInterface.
    bool isSelected() const override {
        // Selection goes by whole rows: a cell counts as selected when its entire row is.
        return isValid() && vista_->selectionModel() && vista_->selectionModel()->isRowSelected(fila_, QModelIndex());
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        // The cast relies on Qt giving a ListaAccesible as the interface of this view; with
        // another class registered for it, it would be invalid.
        auto* tabla = static_cast<ListaAccesible*>(table());
        QAccessibleInterface* cabecera = tabla ? tabla->Cabecera(columna_) : nullptr;
        return cabecera ? QList<QAccessibleInterface*>{cabecera} : QList<QAccessibleInterface*>{};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return columna_; }
    int rowIndex() const override { return fila_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    // Only to be called once isValid() holds, since neither the view nor the model is checked
    // here.
    QModelIndex Indice() const { return vista_->model()->index(fila_, ListaAccesible::ColumnaDelModelo(columna_)); }

    // Becomes null when the view is destroyed, so a cell still held by a reader turns invalid
    // instead of pointing at freed memory.
    QPointer<QTableView> vista_;
    int fila_;
    int columna_;
};

} // namespace

ListaAccesible::ListaAccesible(QTableView* vista) : QAccessibleWidget(vista, QAccessible::Table) {}

ListaAccesible::~ListaAccesible() {
    // Qt's registry owns the cells, so they would outlive the table if they were not deleted here.
    Olvidar();
}

int ListaAccesible::ColumnaDelModelo(int columna) {
    return columna + PrimeraColumna;
}

// The inverse of ColumnaDelModelo, with -1 for a model column outside those the reader sees.
// Callers use that -1 as "no cell".
int ListaAccesible::ColumnaDelLector(int columnaModelo) {
    const int columna = columnaModelo - PrimeraColumna;
    return columna >= 0 && columna < Columnas ? columna : -1;
}

int ListaAccesible::IndiceDe(const QModelIndex& indice) {
    if (!indice.isValid())
        return -1;
    const int columna = ColumnaDelLector(indice.column());
    // Skips the headers, then the full rows above. With 3 columns, row 2 and column 1 give 3 + 2 *
    // 3 + 1 = 10, and child(10) goes back: 10 - 3 = 7, row 7 / 3 = 2, column 7 % 3 = 1.
    return columna < 0 ? -1 : Columnas + indice.row() * Columnas + columna;
}

void ListaAccesible::AvisarActual(QTableView* vista, const QModelIndex& actual) {
    // Spares the work when no assistive technology is listening.
    if (!QAccessible::isActive())
        return;
    // The row's first cell is announced whichever column is current. An invalid index, as when
    // nothing is current, has no valid sibling, gives -1 and sends nothing.
    const int hijo = IndiceDe(actual.siblingAtColumn(PrimeraColumna));
    if (hijo < 0)
        return;
    // The event names the view and a child number, not a cell object, so the number has to agree
    // with child().
    QAccessibleEvent evento(vista, QAccessible::Focus);
    evento.setChild(hijo);
    QAccessible::updateAccessibility(&evento);
}

void ListaAccesible::AvisarSeleccion(QTableView* vista, const QModelIndex& seleccionada, bool anadida) {
    if (!QAccessible::isActive())
        return;
    // One event stands for the whole row, through its first cell.
    const int hijo = IndiceDe(seleccionada.siblingAtColumn(PrimeraColumna));
    if (hijo < 0)
        return;
    QAccessibleEvent evento(vista, anadida ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
    evento.setChild(hijo);
    QAccessible::updateAccessibility(&evento);
}

QTableView* ListaAccesible::Vista() const {
    // Holds because the constructor accepts nothing but a QTableView.
    return static_cast<QTableView*>(widget());
}

void* ListaAccesible::interface_cast(QAccessible::InterfaceType tipo) {
    if (tipo == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(tipo);
}

int ListaAccesible::columnCount() const {
    return Columnas;
}

int ListaAccesible::rowCount() const {
    return Vista()->model() ? Vista()->model()->rowCount() : 0;
}

int ListaAccesible::childCount() const {
    // The headers count even when the list is empty or has no model.
    return Columnas + rowCount() * Columnas;
}

QAccessibleInterface* ListaAccesible::child(int indice) const {
    if (indice < 0 || indice >= childCount())
        return nullptr;
    if (indice < Columnas)
        return Celda(-1, indice, true);
    indice -= Columnas;
    return Celda(indice / Columnas, indice % Columnas, false);
}

int ListaAccesible::indexOfChild(const QAccessibleInterface* hijo) const {
    // Cells of another table, and interfaces of other kinds, are turned away before their position
    // is read.
    if (!hijo || hijo->parent() != this)
        return -1;
    if (hijo->role() == QAccessible::ColumnHeader) {
        // A header does not tell its column, since it has no cell interface, so it is found by
        // comparing its id with those handed out under row -1.
        for (int c = 0; c < Columnas; ++c)
            if (celdas_.value({-1, c}) == QAccessible::uniqueId(const_cast<QAccessibleInterface*>(hijo)))
                return c;
        return -1;
    }
    auto* celda = const_cast<QAccessibleInterface*>(hijo)->tableCellInterface();
    return celda ? Columnas + celda->rowIndex() * Columnas + celda->columnIndex() : -1;
}

QAccessibleInterface* ListaAccesible::childAt(int x, int y) const {
    const QHeaderView* cabecera = Vista()->horizontalHeader();
    const QPoint enCabecera = cabecera->viewport()->mapFromGlobal(QPoint(x, y));
    // The header is tried first and only while visible; a point elsewhere is looked up among the
    // rows.
    if (cabecera->isVisible() && cabecera->viewport()->rect().contains(enCabecera)) {
        const int columna = ColumnaDelLector(cabecera->logicalIndexAt(enCabecera.x()));
        return columna < 0 ? nullptr : Cabecera(columna);
    }
    // Below the last row the index is invalid and its column is -1, so the answer is null.
    const QModelIndex indice = Vista()->indexAt(Vista()->viewport()->mapFromGlobal(QPoint(x, y)));
    const int columna = ColumnaDelLector(indice.column());
    return columna < 0 ? nullptr : Celda(indice.row(), columna, false);
}

QAccessibleInterface* ListaAccesible::focusChild() const {
    const QModelIndex actual = Vista()->currentIndex();
    if (!Vista()->hasFocus() || !actual.isValid())
        return nullptr;
    const int columna = ColumnaDelLector(actual.column());
    // When the current column is not one the reader sees, the row's first cell stands in, so that
    // the focus still lands on the right row.
    return Celda(actual.row(), columna < 0 ? 0 : columna, false);
}

QAccessibleInterface* ListaAccesible::cellAt(int fila, int columna) const {
    // Takes data rows only; row -1 is refused here, and headers are reached through Cabecera or
    // child.
    if (fila < 0 || fila >= rowCount() || columna < 0 || columna >= Columnas)
        return nullptr;
    return Celda(fila, columna, false);
}

QAccessibleInterface* ListaAccesible::Cabecera(int columna) const {
    // columnDescription passes on the reader's number unchecked, so the range is tested here.
    if (columna < 0 || columna >= Columnas)
        return nullptr;
    return Celda(-1, columna, true);
}

QAccessibleInterface* ListaAccesible::Celda(int fila, int columna, bool cabecera) const {
    // Headers are kept under row -1, a key that no data row can have.
    const QPair<int, int> clave(cabecera ? -1 : fila, columna);
    // An id of 0 means the cell was never made. The second test covers an id that Qt no longer
    // knows: a new cell then replaces it.
    if (const QAccessible::Id id = celdas_.value(clave))
        if (QAccessibleInterface* i = QAccessible::accessibleInterface(id))
            return i;
    auto* celda = new CeldaAccesible(Vista(), clave.first, columna);
    // Registering hands the cell over to Qt, which deletes it through its id; nothing here may
    // delete the pointer directly.
    celdas_.insert(clave, QAccessible::registerAccessibleInterface(celda));
    return celda;
}

void ListaAccesible::Olvidar() {
    // The table is emptied before the first deletion, so a call that comes back in meanwhile finds
    // no id of a cell being destroyed.
    const QHash<QPair<int, int>, QAccessible::Id> celdas = std::exchange(celdas_, {});
    for (const QAccessible::Id id : celdas)
        QAccessible::deleteAccessibleInterface(id);
}

int ListaAccesible::selectedCellCount() const {
    return selectedRowCount() * Columnas;
}

QList<QAccessibleInterface*> ListaAccesible::selectedCells() const {
    QList<QAccessibleInterface*> celdas;
    // In list order, row by row and left to right, because selectedRows() is sorted.
    for (const int fila : selectedRows())
        for (int c = 0; c < Columnas; ++c)
            celdas.append(Celda(fila, c, false));
    return celdas;
}

QString ListaAccesible::columnDescription(int columna) const {
    QAccessibleInterface* cabecera = Cabecera(columna);
    return cabecera ? cabecera->text(QAccessible::Name) : QString();
}

int ListaAccesible::selectedRowCount() const {
    return static_cast<int>(selectedRows().size());
}

QList<int> ListaAccesible::selectedRows() const {
    QList<int> filas;
    // Lists the rows that are selected in full, one index for each.
    if (const QItemSelectionModel* seleccion = Vista()->selectionModel())
        for (const QModelIndex& i : seleccion->selectedRows(PrimeraColumna))
            filas.append(i.row());
    // The selection model promises no order, as rows may have been picked in any sequence.
    std::sort(filas.begin(), filas.end());
    return filas;
}

bool ListaAccesible::isRowSelected(int fila) const {
    const QItemSelectionModel* seleccion = Vista()->selectionModel();
    return seleccion && seleccion->isRowSelected(fila, QModelIndex());
}

// Rows that come or go move the cells after them: what was handed out is forgotten, and a reader
// asks again. A change of texts alone keeps the cells, which read the model each time.
void ListaAccesible::modelChange(QAccessibleTableModelChangeEvent* evento) {
    // Goes by exclusion: besides rows inserted or removed, a model reset and column changes also
    // forget the cells.
    if (evento->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
        Olvidar();
}
