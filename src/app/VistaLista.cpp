// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/VistaLista.h"

#include "app/ListaAccesible.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include <utility>

VistaLista::VistaLista(QWidget* parent) : QTableView(parent) {
    const QPalette p = palette();
    resaltado_ = p.color(QPalette::Active, QPalette::Highlight);
    textoResaltado_ = p.color(QPalette::Active, QPalette::HighlightedText);
    PintarSeleccion();
    horizontalHeader()->viewport()->installEventFilter(this);
}

// The selection is painted only while the list has the focus or its pop-up menu is open, as the list
// control does without "show selection always"; the selection itself stays. The window's being
// active or not plays no part.
void VistaLista::PintarSeleccion() {
    const bool visible = MuestraSeleccion();
    QPalette p = palette();
    for (QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(grupo, QPalette::Highlight, visible ? resaltado_ : p.color(grupo, QPalette::Base));
        p.setColor(grupo, QPalette::HighlightedText, visible ? textoResaltado_ : p.color(grupo, QPalette::Text));
    }
    setPalette(p);
}

bool VistaLista::MuestraSeleccion() const {
    return hasFocus() || menuAbierto_;
}

void VistaLista::focusInEvent(QFocusEvent* evento) {
    QTableView::focusInEvent(evento);
    PintarSeleccion();
}

void VistaLista::focusOutEvent(QFocusEvent* evento) {
    QTableView::focusOutEvent(evento);
    PintarSeleccion();
}

// The scroll area turns away a right click that comes up from the header; the menu takes it.
bool VistaLista::event(QEvent* evento) {
    if (evento->type() == QEvent::ContextMenu) {
        contextMenuEvent(static_cast<QContextMenuEvent*>(evento));
        return true;
    }
    return QTableView::event(evento);
}

namespace {
// Only the left and right buttons select; every press reaches the window.
bool AplicaASeleccion(Qt::MouseButton boton) {
    return boton == Qt::LeftButton || boton == Qt::RightButton;
}
} // namespace

void VistaLista::mousePressEvent(QMouseEvent* evento) {
    if (AplicaASeleccion(evento->button())) {
        QTableView::mousePressEvent(evento);
        // A press beside the rows deselects at once, not on release as the base class does, so the
        // window's handler sees no entry selected.
        if (!indexAt(evento->position().toPoint()).isValid() &&
            !(evento->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
            selectionModel()->clearSelection();
    } else {
        evento->accept();
    }
    // A double click on another row than the pressed one comes back here from the base class.
    if (enDobleClic_)
        return;
    derechoPulsado_ = evento->button() == Qt::RightButton;
    emit RatonPulsado();
}

// The press chose the entry: dragging with a button held moves neither selection nor current row.
void VistaLista::mouseMoveEvent(QMouseEvent* evento) {
    if (evento->buttons() != Qt::NoButton) {
        evento->accept();
        return;
    }
    QTableView::mouseMoveEvent(evento);
}

// The menu opens when the right button comes up, so the same gesture can never pick an item.
void VistaLista::mouseReleaseEvent(QMouseEvent* evento) {
    if (AplicaASeleccion(evento->button()))
        QTableView::mouseReleaseEvent(evento);
    else
        evento->accept();
    if (evento->button() == Qt::RightButton && derechoPulsado_) {
        derechoPulsado_ = false;
        AbrirMenu(evento->globalPosition().toPoint());
    }
}

void VistaLista::mouseDoubleClickEvent(QMouseEvent* evento) {
    if (AplicaASeleccion(evento->button())) {
        enDobleClic_ = true;
        QTableView::mouseDoubleClickEvent(evento);
        enDobleClic_ = false;
    } else {
        evento->accept();
    }
    if (evento->button() == Qt::LeftButton)
        emit DobleClic();
    derechoPulsado_ = evento->button() == Qt::RightButton;
    emit RatonPulsado();
}

// A right click, on the rows or on the header, opens the menu when the button comes up; some
// platforms announce it on the press, which is left alone.
void VistaLista::contextMenuEvent(QContextMenuEvent* evento) {
    evento->accept();
    if (evento->reason() == QContextMenuEvent::Keyboard)
        AbrirMenu(mapToGlobal(QPoint(0, 0)));
}

bool VistaLista::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == horizontalHeader()->viewport() &&
        (evento->type() == QEvent::MouseButtonPress || evento->type() == QEvent::MouseButtonRelease)) {
        const auto* raton = static_cast<QMouseEvent*>(evento);
        if (raton->button() == Qt::RightButton) {
            if (evento->type() == QEvent::MouseButtonPress)
                derechoEnCabecera_ = true;
            else if (std::exchange(derechoEnCabecera_, false))
                AbrirMenu(raton->globalPosition().toPoint());
        }
    }
    return QTableView::eventFilter(objeto, evento);
}

void VistaLista::keyPressEvent(QKeyEvent* evento) {
    // Only the two copy commands write the clipboard, not the view's own copy of the current cell.
    if (evento->matches(QKeySequence::Copy) ||
        (evento->key() == Qt::Key_Insert && evento->modifiers() == Qt::ControlModifier)) {
        evento->accept();
        return;
    }
    if (evento->key() == Qt::Key_F10 && evento->modifiers() == Qt::ShiftModifier) {
        AbrirMenu(mapToGlobal(QPoint(0, 0)));
        evento->accept();
        return;
    }
    QTableView::keyPressEvent(evento);
}

// Keys move between rows as in a report list: Home and End go to the first and last row, left
// and right scroll sideways, and the current cell never lands in the zero-wide key column.
QModelIndex VistaLista::moveCursor(CursorAction accion, Qt::KeyboardModifiers modificadores) {
    QAbstractItemModel* m = model();
    if (m == nullptr || m->rowCount(rootIndex()) == 0)
        return {};
    const int ultima = m->rowCount(rootIndex()) - 1;
    switch (accion) {
    case MoveHome:
        return m->index(0, ColumnaActual, rootIndex());
    case MoveEnd:
        return m->index(ultima, ColumnaActual, rootIndex());
    case MoveLeft:
    case MoveRight: {
        QScrollBar* barra = horizontalScrollBar();
        barra->setValue(barra->value() + (accion == MoveLeft ? -barra->singleStep() : barra->singleStep()));
        return currentIndex();
    }
    default:
        break;
    }
    const QModelIndex destino = QTableView::moveCursor(accion, modificadores);
    return destino.isValid() ? m->index(destino.row(), ColumnaActual, rootIndex()) : destino;
}

void VistaLista::AbrirMenu(const QPoint& global) {
    if (menu_ != nullptr)
        menu_->popup(global);
}

// Qt would select a neighbour of a removed selected row; the list selects nothing then, so a
// command that fails after removing acts on no other entry by mistake.
void VistaLista::rowsAboutToBeRemoved(const QModelIndex& padre, int desde, int hasta) {
    const QModelIndex actual = currentIndex();
    if (actual.isValid() && actual.row() >= desde && actual.row() <= hasta)
        selectionModel()->clear();
    QTableView::rowsAboutToBeRemoved(padre, desde, hasta);
}

int VistaLista::FilaSeleccionada() const {
    int primera = -1;
    for (const QItemSelectionRange& r : selectionModel()->selection())
        if (r.isValid() && (primera < 0 || r.top() < primera))
            primera = r.top();
    return primera < model()->rowCount(rootIndex()) ? primera : -1;
}

void VistaLista::SeleccionarEnSuSitio(int fila) {
    const QModelIndex indice = model()->index(fila, ColumnaActual, rootIndex());
    selectionModel()->select(indice, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Making it current would scroll a part-shown row fully in.
    const bool desplazar = hasAutoScroll();
    setAutoScroll(false);
    selectionModel()->setCurrentIndex(indice, QItemSelectionModel::NoUpdate);
    setAutoScroll(desplazar);
}

void VistaLista::Marcar(int fila) {
    if (fila < 0 || fila >= model()->rowCount(rootIndex()))
        return;
    setFocus(Qt::OtherFocusReason);
    const QModelIndex indice = model()->index(fila, ColumnaActual, rootIndex());
    // A row that shows in part counts as shown; otherwise scroll it in, up or down only.
    const QRect zona = visualRect(indice);
    if (zona.bottom() < 0 || zona.top() >= viewport()->height()) {
        QScrollBar* lateral = horizontalScrollBar();
        const int x = lateral->value();
        scrollTo(indice, QAbstractItemView::EnsureVisible);
        lateral->setValue(x);
    }
    SeleccionarEnSuSitio(fila);
}

void VistaLista::SetMenuContextual(QMenu* menu) {
    menu_ = menu;
    // The menu takes the keyboard while it is open; the row it acts on stays selected.
    connect(menu_, &QMenu::aboutToShow, this, [this] {
        menuAbierto_ = true;
        PintarSeleccion();
    });
    connect(menu_, &QMenu::aboutToHide, this, [this] {
        menuAbierto_ = false;
        PintarSeleccion();
    });
}

// As QTableView's own, with the readers' cells: the base class's are skipped for their events about
// cells readers are not shown.
void VistaLista::currentChanged(const QModelIndex& actual, const QModelIndex& anterior) {
    ListaAccesible::AvisarActual(this, actual);
    QAbstractItemView::currentChanged(actual, anterior); // NOLINT(bugprone-parent-virtual-call)
}

void VistaLista::selectionChanged(const QItemSelection& seleccionadas, const QItemSelection& deseleccionadas) {
    if (!seleccionadas.isEmpty())
        ListaAccesible::AvisarSeleccion(this, seleccionadas.indexes().value(0), true);
    if (!deseleccionadas.isEmpty())
        ListaAccesible::AvisarSeleccion(this, deseleccionadas.indexes().value(0), false);
    QAbstractItemView::selectionChanged(seleccionadas, deseleccionadas); // NOLINT(bugprone-parent-virtual-call)
}
