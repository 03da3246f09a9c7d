// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/Entrada.h"

#include <QByteArray>
#include <QHash>
#include <QStyledItemDelegate>

#include <optional>

class ListaEntradas;
class QAbstractItemView;

// Draws the "Dirección IP" cells. An address too long for its cell is cut in the middle, so both ends
// of an IPv6 address show, and the whole of it is the cell's tool tip.
// Entries whose address changed at their last check stand out: the cell is drawn in bold and its
// tool tip gives the address shown before. This follows the server name through re-sorts and
// reloads, and lives in memory only; the list and its file know nothing of it. (Selecting a row,
// MarcarEntrada, is another thing.)
class CambiosDestacados : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Draws the address column of `vista`, which shows `lista`, and is owned by it.
    CambiosDestacados(const ListaEntradas& lista, QAbstractItemView* vista);

    // `nombre` was looked up again: set in bold when the address changed, back to plain when it did not.
    void Destacar(const QByteArray& nombre, const QByteArray& antes, const QByteArray& ahora);
    // After a single re-check of `antes`: compared with what the list holds for it now.
    void Comprobada(const Entrada& antes);
    void Quitar(const QByteArray& nombre);
    // After a reload: an entry whose address is again the one shown before its check goes back to plain.
    void TrasRecargar();
    // The address shown before the check that set `nombre` in bold; nothing when it is plain.
    std::optional<QByteArray> Antes(const QByteArray& nombre) const;
    int Cuenta() const { return static_cast<int>(antes_.size()); }

    // A sweep whose results are thrown away (an error, the list loaded again) leaves the cells in
    // bold as it found them.
    void EmpezarBarrido();
    void DeshacerBarrido();

    // The tool tip of the cell `opcion` lays out: "Antes: " and the address before when it is in bold,
    // then the whole address when the cell cuts it; empty when it has none.
    QString Ayuda(const QStyleOptionViewItem& opcion, const QModelIndex& indice) const;
    // Public so tests can see a cell's font.
    void initStyleOption(QStyleOptionViewItem* opcion, const QModelIndex& indice) const override;

protected:
    bool helpEvent(QHelpEvent* evento, QAbstractItemView* vista, const QStyleOptionViewItem& opcion,
                   const QModelIndex& indice) override;

private:
    const QByteArray* AntesEnCelda(const QModelIndex& indice) const;
    // The cell's option with its whole text and its font.
    void OpcionCompleta(QStyleOptionViewItem* opcion, const QModelIndex& indice) const;
    void Repintar();
    void RepintarCelda(const QByteArray& nombre);

    const ListaEntradas& lista_;
    QAbstractItemView* vista_;
    QHash<QByteArray, QByteArray> antes_; // server name -> address before
    QHash<QByteArray, QByteArray> alEmpezarBarrido_;
};
