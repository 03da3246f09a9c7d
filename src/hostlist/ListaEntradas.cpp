#include "ListaEntradas.h"

#include "Ansi.h"
#include "Claves.h"
#include "ListaTipos.h"

#include <algorithm>

struct ListaEntradas::Fila {
    Entrada entrada;
    QByteArray clave; // the key under the sort mode in force when the entry was inserted
    QByteArray orden; // collation sort key of `clave`, hyphens and apostrophes left out
};

ListaEntradas::ListaEntradas(ListaTipos& tipos, QObject* parent) : QAbstractTableModel(parent), tipos_(tipos) {}

ListaEntradas::~ListaEntradas() = default;

// Collation without hyphens and apostrophes, then with them, then the bytes, then the name: a total
// order, so equal keys still sort the same way every time and a save is reproducible.
bool ListaEntradas::Antes(const Fila& a, const Fila& b) const {
    if (const int c = a.orden.compare(b.orden); c != 0)
        return c < 0;
    if (a.clave != b.clave) {
        if (const int c = colacion_.Comparar(a.clave, b.clave); c != 0)
            return c < 0;
        return a.clave < b.clave;
    }
    return a.entrada.nombre < b.entrada.nombre;
}

std::unique_ptr<ListaEntradas::Fila> ListaEntradas::NuevaFila(const QByteArray& nombre, const QByteArray& ip,
                                                              const QByteArray& tipo) const {
    auto f = std::make_unique<Fila>();
    f->entrada = Entrada{nombre, ip, tipo};
    f->clave = ConstruirClave(modoOrden_, f->entrada);
    f->orden = colacion_.ClaveOrden(f->clave);
    return f;
}

int ListaEntradas::PosicionDeFila(const Fila& f) const {
    const auto it = std::lower_bound(filas_.begin(), filas_.end(), f,
                                     [this](const std::unique_ptr<Fila>& a, const Fila& b) { return Antes(*a, b); });
    return static_cast<int>(it - filas_.begin());
}

void ListaEntradas::InsertarEntrada(const QByteArray& nombre, const QByteArray& ip, const QByteArray& tipo) {
    if (const auto it = porNombre_.constFind(nombre); it != porNombre_.constEnd())
        Eliminar(PosicionDeFila(**it));

    std::unique_ptr<Fila> f = NuevaFila(nombre, ip, tipo);
    const auto sitio = std::upper_bound(filas_.begin(), filas_.end(), *f,
                                        [this](const Fila& a, const std::unique_ptr<Fila>& b) { return Antes(a, *b); });
    const int pos = static_cast<int>(sitio - filas_.begin());
    beginInsertRows(QModelIndex(), pos, pos);
    porNombre_.insert(nombre, f.get());
    filas_.insert(sitio, std::move(f));
    endInsertRows();

    emit EntradaInsertada(Cuenta());
    tipos_.AnadirTipo(tipo);
}

void ListaEntradas::InsertarVarias(std::vector<Entrada> entradas) {
    if (entradas.empty())
        return;
    // The last record of a name wins, as one insertion after another would leave it.
    QHash<QByteArray, size_t> ultima;
    ultima.reserve(static_cast<qsizetype>(entradas.size()));
    for (size_t i = 0; i < entradas.size(); ++i)
        ultima.insert(entradas[i].nombre, i);

    beginResetModel();
    if (!porNombre_.isEmpty()) {
        filas_.erase(std::remove_if(filas_.begin(), filas_.end(),
                                    [&](const std::unique_ptr<Fila>& f) {
                                        if (!ultima.contains(f->entrada.nombre))
                                            return false;
                                        porNombre_.remove(f->entrada.nombre);
                                        return true;
                                    }),
                     filas_.end());
    }
    std::vector<std::unique_ptr<Fila>> nuevas;
    nuevas.reserve(static_cast<size_t>(ultima.size()));
    for (size_t i = 0; i < entradas.size(); ++i) {
        if (ultima.value(entradas[i].nombre) != i)
            continue;
        Entrada& e = entradas[i];
        nuevas.push_back(NuevaFila(e.nombre, e.ip, e.tipo));
        porNombre_.insert(e.nombre, nuevas.back().get());
    }
    const auto antes = [this](const std::unique_ptr<Fila>& a, const std::unique_ptr<Fila>& b) { return Antes(*a, *b); };
    std::sort(nuevas.begin(), nuevas.end(), antes);
    const size_t medio = filas_.size();
    filas_.insert(filas_.end(), std::make_move_iterator(nuevas.begin()), std::make_move_iterator(nuevas.end()));
    std::inplace_merge(filas_.begin(), filas_.begin() + static_cast<std::ptrdiff_t>(medio), filas_.end(), antes);
    endResetModel();

    emit EntradaInsertada(Cuenta());
    for (const Entrada& e : entradas)
        tipos_.AnadirTipo(e.tipo);
}

const Entrada& ListaEntradas::EntradaEn(int pos) const { return filas_.at(static_cast<size_t>(pos))->entrada; }

const QByteArray& ListaEntradas::ClaveEn(int pos) const { return filas_.at(static_cast<size_t>(pos))->clave; }

int ListaEntradas::PosicionDe(const QByteArray& nombre) const {
    const auto it = porNombre_.constFind(nombre);
    return it == porNombre_.constEnd() ? -1 : PosicionDeFila(**it);
}

void ListaEntradas::Eliminar(int pos) {
    if (pos < 0 || pos >= Cuenta())
        return;
    beginRemoveRows(QModelIndex(), pos, pos);
    porNombre_.remove(filas_[static_cast<size_t>(pos)]->entrada.nombre);
    filas_.erase(filas_.begin() + pos);
    endRemoveRows();
}

void ListaEntradas::Vaciar() {
    beginResetModel();
    filas_.clear();
    porNombre_.clear();
    endResetModel();
}

int ListaEntradas::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Cuenta(); }

int ListaEntradas::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : NumColumnas; }

QVariant ListaEntradas::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Cuenta())
        return {};
    const Fila& f = *filas_[static_cast<size_t>(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case ColOrden: return AnsiAUnicode(f.clave);
        case ColIP: return AnsiAUnicode(f.entrada.ip);
        case ColServidor: return AnsiAUnicode(f.entrada.nombre);
        case ColTipo: return AnsiAUnicode(f.entrada.tipo);
        default: return {};
        }
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter | (index.column() == ColIP ? Qt::AlignHCenter : Qt::AlignLeft));
    return {};
}

QVariant ListaEntradas::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) {
        switch (section) {
        case ColOrden: return QStringLiteral("Orden");
        case ColIP: return QStringLiteral("Dirección IP");
        case ColServidor: return QStringLiteral("Servidor");
        case ColTipo: return QStringLiteral("Tipo");
        default: return {};
        }
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter | (section == ColIP ? Qt::AlignHCenter : Qt::AlignLeft));
    return {};
}
