#include "hostlist/ListaTipos.h"

#include "hostlist/Ansi.h"
#include "hostlist/Claves.h"
#include "hostlist/Paralelo.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <utility>

ListaTipos::ListaTipos(QObject* parent)
    : QAbstractListModel(parent), colacion_(Colacion::LocaleDelEntorno(), Colacion::Nivel::SinMayusculas) {}

bool ListaTipos::Nuevo(const QByteArray& tipo) {
    // The same text again decides the same way; no need to fold it anew. One look-up each: a set
    // that did not grow held the text already.
    const qsizetype vistos = vistos_.size();
    vistos_.insert(tipo);
    if (vistos_.size() == vistos)
        return false;
    const qsizetype normalizados = normalizados_.size();
    normalizados_.insert(Normalizar(tipo));
    return normalizados_.size() != normalizados;
}

namespace {

// Case-insensitive order (the byte order of the sort keys is the collator's); texts equal but for
// case fall back to their bytes, so the order never depends on the order of adding.
bool Menor(const QByteArray& claveA, const QByteArray& a, const QByteArray& claveB, const QByteArray& b) {
    if (const int c = claveA.compare(claveB); c != 0)
        return c < 0;
    return a < b;
}

} // namespace

void ListaTipos::AnadirTipo(const QByteArray& tipo) {
    AnadirTipos(1, [&tipo](qsizetype) -> const QByteArray& { return tipo; });
}

void ListaTipos::AnadirTipos(qsizetype cuenta, const std::function<const QByteArray&(qsizetype)>& tipo) {
    // Entries loaded together share one copy of each type: the same bytes at the same address
    // were decided already.
    struct Visto {
        const char* datos = nullptr;
        qsizetype largo = -1;
    };
    std::array<Visto, 1024> recientes{};
    std::vector<QByteArray> nuevos;
    if (cuenta > 1024) {
        vistos_.reserve(vistos_.size() + cuenta / 4);
        normalizados_.reserve(normalizados_.size() + cuenta / 4);
    }
    for (qsizetype i = 0; i < cuenta; ++i) {
        const QByteArray& t = tipo(i);
        Visto& v = recientes[(reinterpret_cast<quintptr>(t.constData()) >> 4) % recientes.size()];
        if (v.datos == t.constData() && v.largo == t.size())
            continue;
        v = {t.constData(), t.size()};
        if (Nuevo(t))
            nuevos.push_back(t);
    }
    if (nuevos.empty())
        return;

    std::vector<QByteArray> claves(nuevos.size());
    std::vector<size_t> sinClave;
    for (size_t i = 0; i < nuevos.size(); ++i) {
        if (const auto it = clavesConocidas_.constFind(nuevos[i]); it != clavesConocidas_.constEnd())
            claves[i] = *it;
        else
            sinClave.push_back(i);
    }
    // About a microsecond per key: many new types share them out among the cores.
    std::vector<std::unique_ptr<Colacion>> copias(PartesParalelas(sinClave.size(), 2048));
    for (size_t h = 1; h < copias.size(); ++h)
        copias[h] = colacion_.Clonar();
    EnParalelo(sinClave.size(), 2048, [&](size_t h, size_t desde, size_t hasta) {
        const Colacion& colacion = h == 0 ? colacion_ : *copias[h];
        for (size_t k = desde; k < hasta; ++k)
            claves[sinClave[k]] = colacion.ClaveCompleta(nuevos[sinClave[k]]);
    });
    for (size_t i : sinClave)
        clavesConocidas_.insert(nuevos[i], claves[i]);

    const size_t antes = tipos_.size();
    if (antes > 0 && nuevos.size() <= 32) {
        // A few rows among many: one insertion each, as they would come one by one.
        for (size_t i = 0; i < nuevos.size(); ++i) {
            size_t fila = 0;
            for (size_t hasta = tipos_.size(); fila < hasta;) {
                const size_t medio = (fila + hasta) / 2;
                if (Menor(claves[i], nuevos[i], claves_[medio], tipos_[medio]))
                    hasta = medio;
                else
                    fila = medio + 1;
            }
            beginInsertRows(QModelIndex(), static_cast<int>(fila), static_cast<int>(fila));
            tipos_.insert(tipos_.begin() + static_cast<std::ptrdiff_t>(fila), nuevos[i]);
            claves_.insert(claves_.begin() + static_cast<std::ptrdiff_t>(fila), claves[i]);
            endInsertRows();
        }
        return;
    }

    std::vector<QByteArray> todosTipos = tipos_;
    std::vector<QByteArray> todasClaves = claves_;
    todosTipos.insert(todosTipos.end(), std::make_move_iterator(nuevos.begin()), std::make_move_iterator(nuevos.end()));
    todasClaves.insert(todasClaves.end(), std::make_move_iterator(claves.begin()),
                       std::make_move_iterator(claves.end()));
    // Eight key bytes beside each index settle most comparisons without reading the key.
    std::vector<std::pair<quint64, size_t>> orden(todosTipos.size());
    for (size_t i = 0; i < orden.size(); ++i) {
        quint64 prefijo = 0;
        for (qsizetype k = 0; k < 8; ++k)
            prefijo = (prefijo << 8) | (k < todasClaves[i].size() ? static_cast<unsigned char>(todasClaves[i][k]) : 0u);
        orden[i] = {prefijo, i};
    }
    const auto menor = [&](const std::pair<quint64, size_t>& a, const std::pair<quint64, size_t>& b) {
        if (a.first != b.first)
            return a.first < b.first;
        return Menor(todasClaves[a.second], todosTipos[a.second], todasClaves[b.second], todosTipos[b.second]);
    };
    std::sort(orden.begin() + static_cast<std::ptrdiff_t>(antes), orden.end(), menor);
    std::inplace_merge(orden.begin(), orden.begin() + static_cast<std::ptrdiff_t>(antes), orden.end(), menor);
    std::vector<QByteArray> tipos(orden.size());
    std::vector<QByteArray> clavesOrdenadas(orden.size());
    for (size_t i = 0; i < orden.size(); ++i) {
        tipos[i] = std::move(todosTipos[orden[i].second]);
        clavesOrdenadas[i] = std::move(todasClaves[orden[i].second]);
    }
    if (antes == 0)
        beginInsertRows(QModelIndex(), 0, static_cast<int>(tipos.size()) - 1);
    else
        beginResetModel();
    tipos_ = std::move(tipos);
    claves_ = std::move(clavesOrdenadas);
    if (antes == 0)
        endInsertRows();
    else
        endResetModel();
}

void ListaTipos::Vaciar() {
    beginResetModel();
    tipos_.clear();
    claves_.clear();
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
