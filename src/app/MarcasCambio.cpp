/*
 * Draws in bold the addresses noted as changed and shows the earlier one as a tooltip. The marks
 * sit in antes_, keyed by server name with the earlier address as value, so they follow an entry
 * wherever sorting puts it; painting and tooltips both go from row to name to mark through
 * MarcaDe. EmpezarBarrido copies the marks and DeshacerBarrido puts that copy back, so a sweep has
 * to begin with the first for the second to restore the right state.
 */
#include "app/MarcasCambio.h"

#include "hostlist/Ansi.h"
#include "hostlist/ListaEntradas.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

MarcasCambio::MarcasCambio(const ListaEntradas& lista, QAbstractItemView* vista)
    : QStyledItemDelegate(vista), lista_(lista), vista_(vista) {
    // The view does not own its delegates; as the parent, it still deletes this one.
    vista->setItemDelegateForColumn(ListaEntradas::ColIP, this);
}

void MarcasCambio::Anotar(const QByteArray& nombre, const QByteArray& antes, const QByteArray& ahora) {
    // An address equal to the earlier one is no change, so an older mark for that name goes.
    if (antes == ahora) {
        if (antes_.remove(nombre))
            Repintar();
        return;
    }
    antes_.insert(nombre, antes);
    Repintar();
}

void MarcasCambio::Comprobada(const Entrada& antes) {
    const int pos = lista_.PosicionDe(antes.nombre);
    if (pos >= 0)
        Anotar(antes.nombre, antes.ip, lista_.EntradaEn(pos).ip);
}

void MarcasCambio::Quitar(const QByteArray& nombre) {
    if (antes_.remove(nombre))
        Repintar();
}

void MarcasCambio::TrasRecargar() {
    bool quitadas = false;
    for (auto it = antes_.begin(); it != antes_.end();) {
        const int pos = lista_.PosicionDe(it.key());
        // An address back at its marked earlier value is no change any more. A name not found
        // gives a negative position and keeps its mark.
        if (pos >= 0 && lista_.EntradaEn(pos).ip == it.value()) {
            it = antes_.erase(it);
            quitadas = true;
        } else
            ++it;
    }
    if (quitadas)
        Repintar();
}

std::optional<QByteArray> MarcasCambio::Antes(const QByteArray& nombre) const {
    const auto it = antes_.constFind(nombre);
    if (it == antes_.constEnd())
        return std::nullopt;
    return *it;
}

void MarcasCambio::EmpezarBarrido() {
    alEmpezarBarrido_ = antes_;
}

void MarcasCambio::DeshacerBarrido() {
    antes_ = alEmpezarBarrido_;
    Repintar();
}

// The pointer aims into antes_ and is good only until the marks next change.
const QByteArray* MarcasCambio::MarcaDe(const QModelIndex& indice) const {
    if (antes_.isEmpty() || !indice.isValid() || indice.column() != ListaEntradas::ColIP ||
        indice.row() >= lista_.Cuenta())
        return nullptr;
    const auto it = antes_.constFind(lista_.EntradaEn(indice.row()).nombre);
    return it == antes_.constEnd() ? nullptr : &*it;
}

QString MarcasCambio::Ayuda(const QModelIndex& indice) const {
    const QByteArray* antes = MarcaDe(indice);
    return antes ? QStringLiteral("Antes: ") + AnsiAUnicode(*antes) : QString();
}

void MarcasCambio::initStyleOption(QStyleOptionViewItem* opcion, const QModelIndex& indice) const {
    QStyledItemDelegate::initStyleOption(opcion, indice);
    if (MarcaDe(indice))
        opcion->font.setBold(true);
}

bool MarcasCambio::helpEvent(QHelpEvent* evento, QAbstractItemView* vista, const QStyleOptionViewItem& opcion,
                             const QModelIndex& indice) {
    if (evento->type() == QEvent::ToolTip) {
        if (const QString ayuda = Ayuda(indice); !ayuda.isEmpty()) {
            QToolTip::showText(evento->globalPos(), ayuda, vista, vista->visualRect(indice));
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(evento, vista, opcion, indice);
}

void MarcasCambio::Repintar() {
    vista_->viewport()->update();
}
