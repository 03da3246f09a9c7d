// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QTableView>

class QMenu;

// The server list as a report view. Mouse presses reach the window after the view has applied
// them to the selection, so the window sees the selection the click made; the pop-up menu opens
// when the right button comes up, or from the keyboard's menu key.
class VistaLista : public QTableView {
    Q_OBJECT
public:
    explicit VistaLista(QWidget* parent = nullptr);

    void SetMenuContextual(QMenu* menu);
    bool MuestraSeleccion() const;

    // The selected row, -1 when none.
    int FilaSeleccionada() const;
    // Selects the row and makes it current, without scrolling.
    void SeleccionarEnSuSitio(int fila);
    // Takes the focus, scrolls the row into view unless part of it shows, selects it, makes it current.
    void Marcar(int fila);
    // The row the keyboard works on sits in this column: column 0 is zero wide.
    static constexpr int ColumnaActual = 1;

signals:
    void RatonPulsado();
    void DobleClic();

protected:
    bool event(QEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseMoveEvent(QMouseEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;
    void mouseDoubleClickEvent(QMouseEvent* evento) override;
    void contextMenuEvent(QContextMenuEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void focusInEvent(QFocusEvent* evento) override;
    void focusOutEvent(QFocusEvent* evento) override;
    QModelIndex moveCursor(CursorAction accion, Qt::KeyboardModifiers modificadores) override;
    void rowsAboutToBeRemoved(const QModelIndex& padre, int desde, int hasta) override;
    // Screen readers are told about the cells they are shown (ListaAccesible), not the key column.
    void currentChanged(const QModelIndex& actual, const QModelIndex& anterior) override;
    void selectionChanged(const QItemSelection& seleccionadas, const QItemSelection& deseleccionadas) override;

private:
    void AbrirMenu(const QPoint& global);
    void PintarSeleccion();

    QMenu* menu_ = nullptr;
    QColor resaltado_;
    QColor textoResaltado_;
    bool enDobleClic_ = false;
    bool menuAbierto_ = false;
    bool derechoPulsado_ = false;    // a right press in the rows waits for its release
    bool derechoEnCabecera_ = false; // and one on the header
};
