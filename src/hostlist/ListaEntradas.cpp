#include "hostlist/ListaEntradas.h"

#include "hostlist/Ansi.h"
#include "hostlist/Claves.h"
#include "hostlist/ListaTipos.h"

#include <QSet>

#include <algorithm>
#include <exception>
#include <thread>

// The key itself is rebuilt when wanted (rarely: ties and the hidden column), which keeps a big list
// small in memory.
struct ListaEntradas::Fila {
    Entrada entrada;
    QByteArray orden; // collation sort key of the key, hyphens and apostrophes left out
    int modo;         // the sort mode the key was built under
    bool sustituida = false;

    QByteArray Clave() const { return ConstruirClave(modo, entrada); }
};

ListaEntradas::ListaEntradas(ListaTipos& tipos, QObject* parent) : QAbstractTableModel(parent), tipos_(tipos) {}

ListaEntradas::~ListaEntradas() = default;

// Collation without hyphens and apostrophes, then with them, then the bytes, then the name: a total
// order, so equal keys still sort the same way every time and a save is reproducible.
bool ListaEntradas::Antes(const Fila& a, const Fila& b, const Colacion& colacion) {
    if (const int c = a.orden.compare(b.orden); c != 0)
        return c < 0;
    const QByteArray claveA = a.Clave();
    const QByteArray claveB = b.Clave();
    if (claveA != claveB) {
        if (const int c = colacion.Comparar(claveA, claveB); c != 0)
            return c < 0;
        return claveA < claveB;
    }
    return a.entrada.nombre < b.entrada.nombre;
}

std::unique_ptr<ListaEntradas::Fila> ListaEntradas::NuevaFila(const Entrada& e, const Colacion& colacion) const {
    auto f = std::make_unique<Fila>();
    f->entrada = e;
    f->modo = modoOrden_;
    f->orden = colacion.ClaveOrden(f->Clave());
    return f;
}

// Collation keys cost about a microsecond each, so a big load shares the rows out among the cores:
// each thread builds and sorts its share, and the shares are merged.
std::vector<ListaEntradas::Fila*> ListaEntradas::NuevasFilas(const std::vector<Entrada>& entradas,
                                                             std::vector<std::unique_ptr<Fila>>& duenas) const {
    duenas.resize(entradas.size());
    std::vector<Fila*> orden(entradas.size());
    const auto tramo = [&](size_t desde, size_t hasta, const Colacion& colacion) {
        for (size_t i = desde; i < hasta; ++i) {
            duenas[i] = NuevaFila(entradas[i], colacion);
            orden[i] = duenas[i].get();
        }
        std::sort(orden.begin() + static_cast<std::ptrdiff_t>(desde),
                  orden.begin() + static_cast<std::ptrdiff_t>(hasta),
                  [&colacion](const Fila* a, const Fila* b) { return Antes(*a, *b, colacion); });
    };
    constexpr size_t PorHilo = 8192;
    const size_t hilos = std::min<size_t>(
        {std::max(1u, std::thread::hardware_concurrency()), 8, (entradas.size() + PorHilo - 1) / PorHilo});
    std::vector<size_t> cortes;
    for (size_t h = 0; h <= hilos; ++h)
        cortes.push_back(entradas.size() * h / std::max<size_t>(hilos, 1));
    // Every thread is joined before anything it failed with is thrown on.
    std::vector<std::unique_ptr<Colacion>> copias;
    for (size_t h = 1; h < hilos; ++h)
        copias.push_back(colacion_.Clonar());
    std::vector<std::exception_ptr> fallos(hilos);
    const auto protegido = [&](size_t h, const Colacion& colacion) {
        try {
            tramo(cortes[h], cortes[h + 1], colacion);
        } catch (...) {
            fallos[h] = std::current_exception();
        }
    };
    std::vector<std::thread> trabajo;
    for (size_t h = 1; h < hilos; ++h)
        trabajo.emplace_back(protegido, h, std::cref(*copias[h - 1]));
    protegido(0, colacion_);
    for (std::thread& t : trabajo)
        t.join();
    for (const std::exception_ptr& fallo : fallos)
        if (fallo)
            std::rethrow_exception(fallo);
    const auto antes = [this](const Fila* a, const Fila* b) { return Antes(*a, *b); };
    for (size_t paso = 1; paso < hilos; paso *= 2)
        for (size_t h = 0; h + paso < hilos; h += 2 * paso) {
            const auto inicio = orden.begin();
            std::inplace_merge(inicio + static_cast<std::ptrdiff_t>(cortes[h]),
                               inicio + static_cast<std::ptrdiff_t>(cortes[h + paso]),
                               inicio + static_cast<std::ptrdiff_t>(cortes[std::min(h + 2 * paso, hilos)]), antes);
        }
    return orden;
}

int ListaEntradas::PosicionDeFila(const Fila& f) const {
    const auto it = std::lower_bound(filas_.begin(), filas_.end(), &f,
                                     [this](const Fila* a, const Fila* b) { return Antes(*a, *b); });
    return static_cast<int>(it - filas_.begin());
}

// By value: a caller may pass the texts of the very entry this replaces.
void ListaEntradas::InsertarEntrada(QByteArray nombre, QByteArray ip, QByteArray tipo) {
    if (const auto it = porNombre_.find(nombre); it != porNombre_.end()) {
        const int pos = PosicionDeFila(*it->second);
        Q_ASSERT(filas_[static_cast<size_t>(pos)] == it->second.get());
        Eliminar(pos);
    }

    std::unique_ptr<Fila> f = NuevaFila(Entrada{nombre, ip, tipo}, colacion_);
    const auto sitio = std::upper_bound(filas_.begin(), filas_.end(), f.get(),
                                        [this](const Fila* a, const Fila* b) { return Antes(*a, *b); });
    const int pos = static_cast<int>(sitio - filas_.begin());
    beginInsertRows(QModelIndex(), pos, pos);
    filas_.insert(sitio, f.get());
    porNombre_.emplace(nombre, std::move(f));
    endInsertRows();

    emit EntradaInsertada(Cuenta());
    tipos_.AnadirTipo(tipo);
}

void ListaEntradas::InsertarVarias(std::vector<Entrada> entradas) {
    if (entradas.empty())
        return;
    // A big list has few types: one copy of each serves every entry.
    QSet<QByteArray> tiposVistos;
    for (Entrada& e : entradas)
        e.tipo = *tiposVistos.insert(e.tipo);
    std::vector<std::unique_ptr<Fila>> duenas;
    std::vector<Fila*> nuevas = NuevasFilas(entradas, duenas);

    // In record order, each row takes over its name: a later record of a name, like an entry
    // already listed under it, is replaced, as one insertion after another would leave it.
    beginResetModel();
    std::vector<std::unique_ptr<Fila>> sustituidas;
    porNombre_.reserve(porNombre_.size() + duenas.size());
    for (std::unique_ptr<Fila>& f : duenas) {
        auto [it, nueva] = porNombre_.try_emplace(f->entrada.nombre);
        if (!nueva) {
            it->second->sustituida = true;
            sustituidas.push_back(std::move(it->second));
        }
        it->second = std::move(f);
    }
    if (!sustituidas.empty()) {
        const auto fuera = [](const Fila* f) { return f->sustituida; };
        filas_.erase(std::remove_if(filas_.begin(), filas_.end(), fuera), filas_.end());
        nuevas.erase(std::remove_if(nuevas.begin(), nuevas.end(), fuera), nuevas.end());
    }
    const size_t medio = filas_.size();
    filas_.insert(filas_.end(), nuevas.begin(), nuevas.end());
    std::inplace_merge(filas_.begin(), filas_.begin() + static_cast<std::ptrdiff_t>(medio), filas_.end(),
                       [this](const Fila* a, const Fila* b) { return Antes(*a, *b); });
    endResetModel();

    emit EntradaInsertada(Cuenta());
    tipos_.AnadirTipos(static_cast<qsizetype>(entradas.size()),
                       [&entradas](qsizetype i) -> const QByteArray& { return entradas[static_cast<size_t>(i)].tipo; });
}

const Entrada& ListaEntradas::EntradaEn(int pos) const {
    return filas_.at(static_cast<size_t>(pos))->entrada;
}

int ListaEntradas::PosicionDe(const QByteArray& nombre) const {
    const auto it = porNombre_.find(nombre);
    return it == porNombre_.end() ? -1 : PosicionDeFila(*it->second);
}

void ListaEntradas::Eliminar(int pos) {
    if (pos < 0 || pos >= Cuenta())
        return;
    beginRemoveRows(QModelIndex(), pos, pos);
    const QByteArray nombre = filas_[static_cast<size_t>(pos)]->entrada.nombre;
    filas_.erase(filas_.begin() + pos);
    porNombre_.erase(nombre);
    endRemoveRows();
}

void ListaEntradas::Vaciar() {
    beginResetModel();
    filas_.clear();
    porNombre_.clear();
    endResetModel();
}

int ListaEntradas::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Cuenta();
}

int ListaEntradas::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : NumColumnas;
}

QVariant ListaEntradas::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Cuenta())
        return {};
    const Fila& f = *filas_[static_cast<size_t>(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case ColOrden:
            return AnsiAUnicode(f.Clave());
        case ColIP:
            return AnsiAUnicode(f.entrada.ip);
        case ColServidor:
            return AnsiAUnicode(f.entrada.nombre);
        case ColTipo:
            return AnsiAUnicode(f.entrada.tipo);
        default:
            return {};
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
        case ColOrden:
            return QStringLiteral("Orden");
        case ColIP:
            return QStringLiteral("Dirección IP");
        case ColServidor:
            return QStringLiteral("Servidor");
        case ColTipo:
            return QStringLiteral("Tipo");
        default:
            return {};
        }
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter | (section == ColIP ? Qt::AlignHCenter : Qt::AlignLeft));
    return {};
}
