#include "hostlist/ListaEntradas.h"

#include "hostlist/Ansi.h"
#include "hostlist/Claves.h"
#include "hostlist/ListaTipos.h"

#include "hostlist/FilaLista.h"
#include "hostlist/IndiceNombres.h"
#include "hostlist/MezclaParalela.h"
#include "hostlist/Paralelo.h"
#include "hostlist/PrefijoClave.h"
#include "hostlist/Recientes.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace {

// A collation key costs about a microsecond: a share of 8,192 of them, some milliseconds of work,
// is worth handing to a worker. A smaller load is keyed and sorted here.
constexpr size_t FilasPorHilo = 8192;
// Filling the name index costs a look-up a row: fewer rows than this fill it here.
constexpr size_t FilasParaIndexarEnParalelo = 16384;
// Room for each sort key of a share, reserved at once: a plausible entry's key is some 70 to 80
// bytes, and the block regrows only for shares of longer names.
constexpr size_t BytesPorClave = 96;

size_t HashDe(const QByteArray& nombre) {
    return IndiceNombres::HashDe(nombre);
}

} // namespace

ListaEntradas::ListaEntradas(ListaTipos& tipos, QObject* parent)
    : QAbstractTableModel(parent), tipos_(tipos), porNombre_(std::make_unique<IndiceNombres>()) {}

ListaEntradas::~ListaEntradas() = default;

QByteArray ListaEntradas::OrdenDe(const Fila& f, const Colacion& colacion) {
    thread_local QByteArray clave;
    ConstruirClaveEn(f.modo, f.entrada, clave);
    return colacion.ClaveOrden(clave);
}

// Collation without hyphens and apostrophes, then with them, then the bytes, then the name: a total
// order, so equal keys still sort the same way every time and a save is reproducible.
bool ListaEntradas::Antes(const Fila& a, const Fila& b, const Colacion& colacion) {
    if (a.prefijo != b.prefijo)
        return a.prefijo < b.prefijo;
    if (const int c = OrdenDe(a, colacion).compare(OrdenDe(b, colacion)); c != 0)
        return c < 0;
    return Desempate(a, b, colacion);
}

// Rows whose sort keys are equal.
bool ListaEntradas::Desempate(const Fila& a, const Fila& b, const Colacion& colacion) {
    const QByteArray claveA = a.Clave();
    const QByteArray claveB = b.Clave();
    if (claveA != claveB) {
        if (const int c = colacion.Comparar(claveA, claveB); c != 0)
            return c < 0;
        return claveA < claveB;
    }
    return a.entrada.nombre < b.entrada.nombre;
}

std::unique_ptr<ListaEntradas::Fila> ListaEntradas::NuevaFila(Entrada e, const Colacion& colacion,
                                                              std::string& claves) const {
    auto f = std::make_unique<Fila>();
    f->entrada = std::move(e);
    f->modo = modoOrden_;
    // One buffer per thread for the key: a big load builds a million of them.
    thread_local QByteArray clave;
    ConstruirClaveEn(modoOrden_, f->entrada, clave);
    const size_t inicio = claves.size();
    const size_t largo = colacion.ClaveOrdenEn(clave, claves);
    f->prefijo = PrefijoClave(std::string_view(claves).substr(inicio, largo));
    f->hash = HashDe(f->entrada.nombre);
    return f;
}

namespace {

// A row with its sort key beside it (the first eight bytes as a number), so sorting and merging
// seldom look at the row.
struct Par {
    quint64 prefijo;
    const char* clave;
    size_t largo;
    void* fila;
};

} // namespace

// Collation keys cost about a microsecond each, so a big load shares the rows out among the cores:
// each thread builds and sorts its share, and the shares are merged, in parallel too.
std::vector<ListaEntradas::Fila*> ListaEntradas::NuevasFilas(std::vector<Entrada>& entradas,
                                                             std::vector<std::unique_ptr<Fila>>& duenas) const {
    duenas.resize(entradas.size());
    std::vector<Par> pares(entradas.size());
    // A collator for each thread: ICU's are not to be shared.
    std::vector<std::unique_ptr<Colacion>> copias(
        PartesParalelas(entradas.size(), FilasPorHilo) > 1 ? PartesParalelas(std::numeric_limits<size_t>::max(), 1) : 1);
    for (size_t h = 1; h < copias.size(); ++h)
        copias[h] = colacion_.Clonar();
    const auto menorEn = [&](size_t h) {
        const Colacion* colacion = h == 0 ? &colacion_ : copias[h].get();
        return [colacion](const Par& a, const Par& b) {
            if (a.prefijo != b.prefijo)
                return a.prefijo < b.prefijo;
            if (const int c = std::string_view(a.clave, a.largo).compare(std::string_view(b.clave, b.largo)); c != 0)
                return c < 0;
            return Desempate(*static_cast<const Fila*>(a.fila), *static_cast<const Fila*>(b.fila), *colacion);
        };
    };
    std::vector<size_t> cortes{0};
    std::mutex cortesMutex;
    // The sort keys of each thread's share in one block, freed once the rows are in order.
    std::vector<std::string> claves(copias.size());
    EnParalelo(entradas.size(), FilasPorHilo, [&](size_t h, size_t desde, size_t hasta) {
        const Colacion& colacion = h == 0 ? colacion_ : *copias[h];
        std::string& bloque = claves[h];
        bloque.reserve((hasta - desde) * BytesPorClave);
        std::vector<size_t> finales(hasta - desde);
        for (size_t i = desde; i < hasta; ++i) {
            duenas[i] = NuevaFila(std::move(entradas[i]), colacion, bloque);
            finales[i - desde] = bloque.size();
        }
        // The block has stopped growing: its addresses hold from here on.
        size_t inicio = 0;
        for (size_t i = desde; i < hasta; ++i) {
            const size_t fin = finales[i - desde];
            pares[i] = {duenas[i]->prefijo, bloque.data() + inicio, fin - inicio, duenas[i].get()};
            inicio = fin;
        }
        // A file the program saved is in list order already: one look at each neighbouring pair
        // finds that, and the first pair out of order sends the share to be sorted.
        const auto primero = pares.begin() + static_cast<std::ptrdiff_t>(desde);
        const auto ultimo = pares.begin() + static_cast<std::ptrdiff_t>(hasta);
        if (!std::is_sorted(primero, ultimo, menorEn(h)))
            std::sort(primero, ultimo, menorEn(h));
        const std::lock_guard<std::mutex> cerrojo(cortesMutex);
        cortes.push_back(hasta);
    });
    std::vector<Entrada>().swap(entradas); // emptied into the rows; its room goes before the merge needs more
    std::sort(cortes.begin(), cortes.end());
    // Shares in order among themselves too need no merge: each one's last row is its greatest.
    const auto menor = menorEn(0);
    for (size_t k = 1; k + 1 < cortes.size(); ++k)
        if (menor(pares[cortes[k]], pares[cortes[k] - 1])) {
            MezclarTramos(pares, cortes, menorEn);
            break;
        }
    std::vector<Fila*> orden(pares.size());
    for (size_t i = 0; i < pares.size(); ++i)
        orden[i] = static_cast<Fila*>(pares[i].fila);
    return orden;
}

int ListaEntradas::PosicionDeFila(const Fila& f) const {
    // The sought row's own sort key, built once for the whole search.
    QByteArray orden;
    const auto antes = [&](const Fila* a, const Fila*) {
        if (a->prefijo != f.prefijo)
            return a->prefijo < f.prefijo;
        if (orden.isNull())
            orden = OrdenDe(f, colacion_);
        if (const int c = OrdenDe(*a, colacion_).compare(orden); c != 0)
            return c < 0;
        return Desempate(*a, f, colacion_);
    };
    const auto it = std::lower_bound(filas_.begin(), filas_.end(), &f, antes);
    return static_cast<int>(it - filas_.begin());
}

// By value: a caller may pass the texts of the very entry this replaces.
void ListaEntradas::InsertarEntrada(QByteArray nombre, QByteArray ip, QByteArray tipo) {
    if (const Fila* anterior = porNombre_->Buscar(nombre, HashDe(nombre))) {
        const int pos = PosicionDeFila(*anterior);
        Q_ASSERT(filas_[static_cast<size_t>(pos)] == anterior);
        Eliminar(pos);
    }

    std::string clave;
    std::unique_ptr<Fila> f = NuevaFila(Entrada{nombre, ip, tipo}, colacion_, clave);
    const auto sitio = std::upper_bound(filas_.begin(), filas_.end(), f.get(),
                                        [this](const Fila* a, const Fila* b) { return Antes(*a, *b); });
    const int pos = static_cast<int>(sitio - filas_.begin());
    beginInsertRows(QModelIndex(), pos, pos);
    filas_.insert(sitio, f.get());
    porNombre_->Poner(f.release());
    endInsertRows();

    emit EntradaInsertada(Cuenta());
    tipos_.AnadirTipo(tipo);
}

void ListaEntradas::InsertarVarias(std::vector<Entrada> entradas) {
    if (entradas.empty())
        return;
    // A big list has few types: one copy of each serves every entry. Copies already shared (as
    // the reader leaves them) are recognised by their address.
    {
        QSet<QByteArray> tiposVistos;
        Recientes compartidos;
        for (Entrada& e : entradas) {
            if (compartidos.Contiene(e.tipo))
                continue;
            e.tipo = *tiposVistos.insert(e.tipo);
            compartidos.Anotar(e.tipo);
        }
    }
    std::vector<std::unique_ptr<Fila>> duenas;
    std::vector<Fila*> nuevas = NuevasFilas(entradas, duenas);
    std::vector<unsigned char> tablas(duenas.size());
    std::array<size_t, IndiceNombres::NumTablas> porTabla{};
    for (size_t i = 0; i < duenas.size(); ++i) {
        tablas[i] = static_cast<unsigned char>(IndiceNombres::TablaDe(duenas[i]->hash));
        ++porTabla[tablas[i]];
    }
    for (size_t t = 0; t < IndiceNombres::NumTablas; ++t)
        porNombre_->Reservar(t, porTabla[t]);
    std::vector<std::vector<std::unique_ptr<Fila>>> sustituidas(IndiceNombres::NumTablas);
    for (size_t t = 0; t < IndiceNombres::NumTablas; ++t)
        sustituidas[t].reserve(porTabla[t]);
    // From here the index owns the rows, and nothing below allocates until they are all in it.
    std::vector<Fila*> enOrden(duenas.size());
    for (size_t i = 0; i < duenas.size(); ++i)
        enOrden[i] = duenas[i].release();

    // In record order, each row takes over its name: a later record of a name, like an entry
    // already listed under it, is replaced, as one insertion after another would leave it. Each
    // thread fills tables of its own.
    beginResetModel();
    EnParalelo(IndiceNombres::NumTablas,
               enOrden.size() < FilasParaIndexarEnParalelo ? IndiceNombres::NumTablas : 1,
               [&](size_t, size_t desde, size_t hasta) {
        for (size_t i = 0; i < enOrden.size(); ++i)
            if (tablas[i] >= desde && tablas[i] < hasta)
                if (Fila* anterior = porNombre_->Poner(enOrden[i])) {
                    anterior->sustituida = true;
                    sustituidas[tablas[i]].emplace_back(anterior);
                }
    });
    const bool haySustituidas =
        std::any_of(sustituidas.begin(), sustituidas.end(), [](const auto& v) { return !v.empty(); });
    if (haySustituidas) {
        const auto fuera = [](const Fila* f) { return f->sustituida; };
        filas_.erase(std::remove_if(filas_.begin(), filas_.end(), fuera), filas_.end());
        nuevas.erase(std::remove_if(nuevas.begin(), nuevas.end(), fuera), nuevas.end());
    }
    if (filas_.empty()) {
        filas_ = std::move(nuevas);
    } else {
        const size_t medio = filas_.size();
        filas_.insert(filas_.end(), nuevas.begin(), nuevas.end());
        std::inplace_merge(filas_.begin(), filas_.begin() + static_cast<std::ptrdiff_t>(medio), filas_.end(),
                           [this](const Fila* a, const Fila* b) { return Antes(*a, *b); });
    }
    endResetModel();

    emit EntradaInsertada(Cuenta());
    // Every record offers its type, the replaced ones too.
    tipos_.AnadirTipos(static_cast<qsizetype>(enOrden.size()), [&enOrden](qsizetype i) -> const QByteArray& {
        return enOrden[static_cast<size_t>(i)]->entrada.tipo;
    });
}

const Entrada& ListaEntradas::EntradaEn(int pos) const {
    return filas_.at(static_cast<size_t>(pos))->entrada;
}

int ListaEntradas::PosicionDe(const QByteArray& nombre) const {
    const Fila* f = porNombre_->Buscar(nombre, HashDe(nombre));
    return f == nullptr ? -1 : PosicionDeFila(*f);
}

void ListaEntradas::Eliminar(int pos) {
    if (pos < 0 || pos >= Cuenta())
        return;
    beginRemoveRows(QModelIndex(), pos, pos);
    const Fila* f = filas_[static_cast<size_t>(pos)];
    filas_.erase(filas_.begin() + pos);
    const std::unique_ptr<Fila> quitada = porNombre_->Quitar(f->entrada.nombre, f->hash);
    endRemoveRows();
}

void ListaEntradas::Vaciar() {
    beginResetModel();
    filas_.clear();
    porNombre_->Vaciar();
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
    // A cell aligns as its column's header: the window gives both at once.
    if (role == Qt::TextAlignmentRole)
        return headerData(index.column(), Qt::Horizontal, role);
    return {};
}

QVariant ListaEntradas::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section >= 0 && section < NumColumnas)
        if (const auto it = cabeceras_[static_cast<size_t>(section)].constFind(role);
            it != cabeceras_[static_cast<size_t>(section)].constEnd())
            return *it;
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool ListaEntradas::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= NumColumnas)
        return false;
    cabeceras_[static_cast<size_t>(section)].insert(role, value);
    emit headerDataChanged(orientation, section, section);
    return true;
}
