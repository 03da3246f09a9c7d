// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CambiosDestacados.h"

#include "hostlist/Ansi.h"
#include "hostlist/ListaEntradas.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

// Shows in bold the addresses that changed and gives the former one in a tooltip. Former addresses
// are kept in antes_ by entry name, not by row, so a mark follows its entry when rows move; each
// paint or tooltip looks up the row's name there. Calls that report a check, a removal or a reload
// edit that table and repaint what changed. A sweep is bracketed by EmpezarBarrido, which copies
// the table, and DeshacerBarrido, which puts the copy back.
CambiosDestacados::CambiosDestacados(const ListaEntradas& lista, QAbstractItemView* vista)
    : QStyledItemDelegate(vista), lista_(lista), vista_(vista) {
    vista->setItemDelegateForColumn(ListaEntradas::ColIP, this);
}

void CambiosDestacados::Destacar(const QByteArray& nombre, const QByteArray& antes, const QByteArray& ahora) {
    // A check that finds the same address clears a mark left by an earlier one.
    if (antes == ahora) {
        if (antes_.remove(nombre))
            RepintarCelda(nombre);
        return;
    }
    antes_.insert(nombre, antes);
    RepintarCelda(nombre);
}

void CambiosDestacados::Comprobada(const Entrada& antes) {
    const int pos = lista_.PosicionDe(antes.nombre);
    // A name no longer in the list has no current address to compare, so its mark is left as it
    // was.
    if (pos >= 0)
        Destacar(antes.nombre, antes.ip, lista_.EntradaEn(pos).ip);
}

void CambiosDestacados::Quitar(const QByteArray& nombre) {
    if (antes_.remove(nombre))
        RepintarCelda(nombre);
}

void CambiosDestacados::TrasRecargar() {
    bool quitadas = false;
    for (auto it = antes_.begin(); it != antes_.end();) {
        const int pos = lista_.PosicionDe(it.key());
        // The mark goes only if the list holds the former address again; names not found keep
        // theirs.
        if (pos >= 0 && lista_.EntradaEn(pos).ip == it.value()) {
            it = antes_.erase(it);
            quitadas = true;
        } else
            ++it;
    }
    if (quitadas)
        Repintar();
}

// An empty array is a former address that was blank; nullopt means there is no mark.
std::optional<QByteArray> CambiosDestacados::Antes(const QByteArray& nombre) const {
    const auto it = antes_.constFind(nombre);
    if (it == antes_.constEnd())
        return std::nullopt;
    return *it;
}

void CambiosDestacados::EmpezarBarrido() {
    alEmpezarBarrido_ = antes_;
}

void CambiosDestacados::DeshacerBarrido() {
    antes_ = alEmpezarBarrido_;
    Repintar();
}

// The pointer leads into antes_, so use it before the table changes.
const QByteArray* CambiosDestacados::AntesEnCelda(const QModelIndex& indice) const {
    if (antes_.isEmpty() || !indice.isValid() || indice.column() != ListaEntradas::ColIP ||
        indice.row() >= lista_.Cuenta())
        return nullptr;
    const auto it = antes_.constFind(lista_.EntradaEn(indice.row()).nombre);
    return it == antes_.constEnd() ? nullptr : &*it;
}

namespace {

// The text as the cell has room for it, cut in the middle. The room is what the style leaves for
// the text, so a text cut here fits and the style draws it as it is.
QString TextoQueCabe(const QStyleOptionViewItem& opcion) {
    const QWidget* vista = opcion.widget;
    const QStyle* estilo = vista ? vista->style() : QApplication::style();
    const int margen = estilo->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, vista) + 1;
    // The margin comes off both sides: a 100 pixel text area with a margin of 3 leaves 94.
    const int ancho = estilo->subElementRect(QStyle::SE_ItemViewItemText, &opcion, vista).width() - 2 * margen;
    return QFontMetrics(opcion.font).elidedText(opcion.text, Qt::ElideMiddle, ancho);
}

} // namespace

void CambiosDestacados::OpcionCompleta(QStyleOptionViewItem* opcion, const QModelIndex& indice) const {
    QStyledItemDelegate::initStyleOption(opcion, indice);
    // Bold is set before any measuring, since bold text is wider.
    if (AntesEnCelda(indice))
        opcion->font.setBold(true);
}

QString CambiosDestacados::Ayuda(const QStyleOptionViewItem& opcion, const QModelIndex& indice) const {
    QStringList lineas;
    if (const QByteArray* antes = AntesEnCelda(indice))
        lineas << QStringLiteral("Antes: ") + AnsiAUnicode(*antes);
    QStyleOptionViewItem celda = opcion;
    // Not initStyleOption, whose text is already cut and would never differ here.
    OpcionCompleta(&celda, indice);
    if (TextoQueCabe(celda) != celda.text)
        lineas << celda.text;
    return lineas.join(QLatin1Char('\n'));
}

void CambiosDestacados::initStyleOption(QStyleOptionViewItem* opcion, const QModelIndex& indice) const {
    OpcionCompleta(opcion, indice);
    opcion->textElideMode = Qt::ElideMiddle;
    // Without a valid rectangle there is no width to cut to, so the text stays whole.
    if (opcion->rect.isValid())
        opcion->text = TextoQueCabe(*opcion);
}

bool CambiosDestacados::helpEvent(QHelpEvent* evento, QAbstractItemView* vista, const QStyleOptionViewItem& opcion,
                                  const QModelIndex& indice) {
    if (evento->type() == QEvent::ToolTip) {
        if (const QString ayuda = Ayuda(opcion, indice); !ayuda.isEmpty()) {
            QToolTip::showText(evento->globalPos(), ayuda, vista, vista->visualRect(indice));
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(evento, vista, opcion, indice);
}

void CambiosDestacados::Repintar() {
    vista_->viewport()->update();
}

void CambiosDestacados::RepintarCelda(const QByteArray& nombre) {
    // Only that address changes its look: a cell out of sight costs no paint, and a sweep that
    // re-checks thousands of entries does not repaint the whole list for each one.
    const int pos = lista_.PosicionDe(nombre);
    if (pos >= 0)
        vista_->update(lista_.index(pos, ListaEntradas::ColIP));
}
