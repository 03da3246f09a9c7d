#include "hostlist/ListaTipos.h"

#include "hostlist/Ansi.h"
#include "hostlist/Claves.h"

#include <algorithm>

ListaTipos::ListaTipos(QObject* parent)
    : QAbstractListModel(parent), colacion_(Colacion::LocaleDelEntorno(), Colacion::Nivel::SinMayusculas) {}

void ListaTipos::AnadirTipo(const QByteArray& tipo) {
    // The same text again decides the same way; no need to fold it anew.
    if (vistos_.contains(tipo))
        return;
    vistos_.insert(tipo);
    const QByteArray plegado = Normalizar(tipo);
    if (normalizados_.contains(plegado))
        return;
    // Case-insensitive order; texts equal but for case fall back to their bytes, so the order never
    // depends on the order of adding.
    const auto sitio =
        std::upper_bound(tipos_.begin(), tipos_.end(), tipo, [this](const QByteArray& a, const QByteArray& b) {
            const int c = colacion_.Comparar(a, b);
            return c != 0 ? c < 0 : a < b;
        });
    const int fila = static_cast<int>(sitio - tipos_.begin());
    beginInsertRows(QModelIndex(), fila, fila);
    tipos_.insert(sitio, tipo);
    normalizados_.insert(plegado);
    endInsertRows();
}

void ListaTipos::Vaciar() {
    beginResetModel();
    tipos_.clear();
    normalizados_.clear();
    vistos_.clear();
    endResetModel();
}

int ListaTipos::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Cuenta();
}

QVariant ListaTipos::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Cuenta() || index.column() != 0)
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return AnsiAUnicode(Tipo(index.row()));
    return {};
}
