// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/ListaEntradas.h"

#include "hostlist/Ansi.h"
#include "hostlist/FilaLista.h"
#include "hostlist/IndiceNombres.h"
#include "hostlist/ListaPreparada.h"
#include "hostlist/ListaTipos.h"
#include "hostlist/OrdenDeFilas.h"
#include "hostlist/OrdenarPares.h"
#include "hostlist/Paralelo.h"

#include <algorithm>
#include <utility>

namespace {

// Rows of a block for insertions one at a time.
constexpr size_t FilasPorBloqueSuelto = 1024;

quint32 HashDe(QByteArrayView nombre) {
    return IndiceNombres::HashDe(nombre);
}

// Bytes that need no owner of their own: views into a block the list holds.
QByteArray Prestado(QByteArrayView v) {
    // Nothing is copied, so the result must not outlive the block; data() uses it just for the
    // conversion.
    return QByteArray::fromRawData(v.data(), v.size());
}

} // namespace

// Shared by the list and the Reordens made from it. What is moved in keeps its address, so the
// pointers in the rows hold until the last owner goes.
struct ListaEntradas::Retenidos {
    std::vector<QByteArray> textos;
    std::vector<std::unique_ptr<Fila[]>> bloques;
    std::vector<std::unique_ptr<std::deque<QByteArray>>> tipos;
};

ListaEntradas::ListaEntradas(ListaTipos& tipos, QObject* parent)
    : QAbstractTableModel(parent), tipos_(tipos), porNombre_(std::make_unique<IndiceNombres>()),
      retenidos_(std::make_shared<Retenidos>()) {
    // Reordens are checked against this count. Replacing one entry counts twice, as a removal and
    // an insertion; a reset counts once, however many rows it brings.
    const auto contar = [this] { ++cambios_; };
    connect(this, &QAbstractItemModel::rowsInserted, this, contar);
    connect(this, &QAbstractItemModel::rowsRemoved, this, contar);
    connect(this, &QAbstractItemModel::modelReset, this, contar);
}

ListaEntradas::~ListaEntradas() {
    // Without this the members' own destruction would free rows a Reorden may still be reading on
    // another thread.
    Retener(textos_, bloques_, tiposGuardados_);
}

// Only this thread makes a Reorden or lets one go while the list holds `retenidos_`: a count above
// one is a Reorden that may still be reading.
void ListaEntradas::Retener(std::vector<QByteArray>& textos, std::vector<std::unique_ptr<Fila[]>>& bloques,
                            std::vector<std::unique_ptr<std::deque<QByteArray>>>& tipos) {
    // With no Reorden about, the vectors are left as they are, for the caller to free or clear.
    if (retenidos_.use_count() == 1)
        return;
    Retenidos& r = *retenidos_;
    std::move(textos.begin(), textos.end(), std::back_inserter(r.textos));
    std::move(bloques.begin(), bloques.end(), std::back_inserter(r.bloques));
    std::move(tipos.begin(), tipos.end(), std::back_inserter(r.tipos));
    textos.clear();
    bloques.clear();
    tipos.clear();
    // The list drops its share of the old holder, so those blocks go with the last Reorden that
    // reads them; later ones share the new holder.
    retenidos_ = std::make_shared<Retenidos>();
}

bool ListaEntradas::Antes(const Fila& a, const Fila& b) const {
    return OrdenDeFilas::Antes(a, b, colacion_);
}

// A binary search by key, not by pointer: the row must be listed and `filas_` in order under
// Antes. It finds this very row only if no other compares equal to it.
int ListaEntradas::PosicionDeFila(const Fila& f) const {
    const auto it = std::lower_bound(filas_.begin(), filas_.end(), &f,
                                     [this](const Fila* a, const Fila* b) { return Antes(*a, *b); });
    return static_cast<int>(it - filas_.begin());
}

// By value: a caller may pass the texts of the very entry this replaces.
void ListaEntradas::InsertarEntrada(QByteArray nombre, QByteArray ip, QByteArray tipo) {
    if (const Fila* anterior = porNombre_->Buscar(nombre, HashDe(nombre))) {
        // The old row goes before the new one's place is sought, as its removal shifts the rows
        // after it. Its memory stays in its block until the list is emptied.
        const int pos = PosicionDeFila(*anterior);
        Q_ASSERT(filas_[static_cast<size_t>(pos)] == anterior);
        Eliminar(pos);
    }

    // Zero also after a load: the last block is then the load's own, and must not be written to.
    if (libresEnBloque_ == 0) {
        bloques_.emplace_back(new Fila[FilasPorBloqueSuelto]);
        libresEnBloque_ = FilasPorBloqueSuelto;
    }
    // A new block has 1024 free: the first row takes index 0 and leaves 1023, the next takes index
    // 1.
    Fila* const f = bloques_.back().get() + (FilasPorBloqueSuelto - libresEnBloque_--);
    // Name and address share one buffer, split at the name's length. When `textos_` grows the
    // arrays move but their bytes do not, so the views in the rows hold.
    textos_.push_back(nombre + ip);
    if (tiposGuardados_.empty())
        tiposGuardados_.push_back(std::make_unique<std::deque<QByteArray>>());
    std::deque<QByteArray>& sueltos = *tiposGuardados_.front();
    // A deque, because adding at its end leaves earlier elements where they are, and rows point at
    // them.
    sueltos.push_back(tipo);
    const QByteArray& texto = textos_.back();
    // The row must be filled before the search below, which compares it with the others.
    OrdenDeFilas::LlenarFila(*f, modoOrden_, QByteArrayView(texto.constData(), nombre.size()), 0,
                             QByteArrayView(texto.constData() + nombre.size(), ip.size()), &sueltos.back(), colacion_);
    const auto sitio = std::upper_bound(filas_.begin(), filas_.end(), f,
                                        [this](const Fila* a, const Fila* b) { return Antes(*a, *b); });
    const int pos = static_cast<int>(sitio - filas_.begin());
    beginInsertRows(QModelIndex(), pos, pos);
    filas_.insert(sitio, f);
    // Indexed before endInsertRows, so whoever hears of the row can already find it by name.
    porNombre_->Poner(f);
    endInsertRows();

    emit FilasAnadidas(Cuenta());
    tipos_.AnadirTipo(tipo);
}

void ListaEntradas::InsertarVarias(std::vector<Entrada> entradas) {
    if (entradas.empty())
        return;
    InsertarVarias(CargaLista::Origen(std::move(entradas)));
}

void ListaEntradas::InsertarVarias(CargaLista::Origen origen) {
    std::unique_ptr<ListaPreparada> nueva = NuevaCarga().Preparar(std::move(origen));
    // Nothing to add: no reset, no signal, and the change count stays, so a Reorden under way is
    // still good.
    if (nueva->porRegistro.empty())
        return;
    Incorporar(std::move(nueva));
}

CargaLista ListaEntradas::NuevaCarga(std::optional<Orden> modo) const {
    // Without `modo` the load takes the list's present mode, which Incorporar requires.
    return CargaLista(colacion_, tipos_.BaseParaCargar(), {modo.value_or(modoOrden_)});
}

// Should the ordering fail, the list keeps its order and its mode.
void ListaEntradas::Reordenar(Orden modo) {
    Reorden reorden = NuevoReorden(modo);
    reorden.Ordenar();
    // Nothing changes the list between making the Reorden and this call, so the order is not
    // refused.
    PonerOrden(reorden);
}

Reorden ListaEntradas::NuevoReorden(Orden modo) const {
    std::vector<const Fila*> bloques;
    bloques.reserve(bloques_.size());
    for (const auto& b : bloques_)
        bloques.push_back(b.get());
    // The rows are passed as pointers; sharing `retenidos_` keeps them alive, and `cambios_` marks
    // the state the order belongs to.
    return {filas_, bloques, colacion_, modo, retenidos_, cambios_};
}

// The rows' prefixes are theirs under the new mode from here on: nothing reads them meanwhile.
bool ListaEntradas::PonerOrden(const Reorden& hecho) {
    // Made at count 7, an order is refused once a single insertion has brought the count to 8.
    if (hecho.Cambios() != cambios_ || hecho.Cuenta() != filas_.size())
        return false;
    const Orden modo = hecho.Modo();
    beginResetModel();
    // Each row has one place in the new order, so threads on separate ranges never write the same
    // row. The name index needs no change, as the rows keep their addresses.
    EnParalelo(filas_.size(), OrdenDeFilas::FilasPorHilo, [&](size_t, size_t desde, size_t hasta) {
        for (size_t i = desde; i < hasta; ++i) {
            Fila* const f = hecho.FilaEn(i);
            f->prefijo = hecho.PrefijoEn(i);
            f->modo = modo;
            filas_[i] = f;
        }
    });
    // Set before the reset ends, so that views reading the list then see the new mode with the new
    // order.
    modoOrden_ = modo;
    endResetModel();
    if (!filas_.empty())
        emit FilasAnadidas(Cuenta());
    return true;
}

// The list's rows and blocks and the new ones change places; what the list held is kept while a
// re-sort may still read it.
void ListaEntradas::CambiarPor(ListaPreparada& nueva) {
    filas_.swap(nueva.filas);
    std::swap(*porNombre_, nueva.indice);
    textos_.swap(nueva.textos);
    bloques_.swap(nueva.bloques);
    tiposGuardados_.swap(nueva.tipos);
    // After the swaps `nueva` holds the list's former blocks, so these are the ones to keep.
    Retener(nueva.textos, nueva.bloques, nueva.tipos);
}

std::unique_ptr<ListaPreparada> ListaEntradas::Sustituir(std::unique_ptr<ListaPreparada> nueva) {
    const bool hayFilas = !nueva->porRegistro.empty();
    beginResetModel();
    CambiarPor(*nueva);
    // The last block now belongs to the load; the next single insertion must start one of its own.
    libresEnBloque_ = 0;
    modoOrden_ = nueva->modo;
    endResetModel();
    // A load without records just empties the list, and sends no FilasAnadidas.
    if (hayFilas) {
        emit FilasAnadidas(Cuenta());
        // Every record offers its type, the replaced ones too.
        tipos_.AnadirPreparados(nueva->tiposOrdenados);
    }
    return nueva;
}

void ListaEntradas::Incorporar(std::unique_ptr<ListaPreparada> nueva) {
    // The merge below compares old rows with new ones, which needs keys made under one mode.
    Q_ASSERT(nueva->modo == modoOrden_);
    beginResetModel();
    libresEnBloque_ = 0;
    if (filas_.empty()) {
        // Nothing is listed: what the list held goes with `nueva`.
        CambiarPor(*nueva);
    } else {
        // An entry already listed under a name of the new rows is replaced.
        bool haySustituidas = false;
        for (Fila* f : nueva->filas)
            if (Fila* anterior = porNombre_->Poner(f)) {
                // Only marked here, then dropped in one pass below: erasing one by one would shift
                // the rest of the list each time.
                anterior->sustituida = true;
                haySustituidas = true;
            }
        if (haySustituidas)
            filas_.erase(std::remove_if(filas_.begin(), filas_.end(), [](const Fila* f) { return f->sustituida; }),
                         filas_.end());
        // Taken after the erasure, so it is where the new rows begin: with 5 listed and 1 replaced
        // it is 4.
        const size_t medio = filas_.size();
        filas_.insert(filas_.end(), nueva->filas.begin(), nueva->filas.end());
        // Both parts are already in order, so one merge is enough and no full sort is needed.
        std::inplace_merge(filas_.begin(), filas_.begin() + static_cast<std::ptrdiff_t>(medio), filas_.end(),
                           [this](const Fila* a, const Fila* b) { return Antes(*a, *b); });
        for (QByteArray& t : nueva->textos)
            textos_.push_back(std::move(t));
        for (auto& b : nueva->bloques)
            bloques_.push_back(std::move(b));
        for (auto& t : nueva->tipos)
            tiposGuardados_.push_back(std::move(t));
    }
    endResetModel();

    emit FilasAnadidas(Cuenta());
    // Every record offers its type, the replaced ones too.
    tipos_.AnadirPreparados(nueva->tiposOrdenados);
}

Entrada ListaEntradas::EntradaEn(int pos) const {
    // at() throws for a position out of range; a negative one becomes a huge size_t and throws
    // too.
    const Fila& f = *filas_.at(static_cast<size_t>(pos));
    return {f.Nombre().toByteArray(), f.Ip().toByteArray(), *f.tipo};
}

QByteArrayView ListaEntradas::NombreEn(int pos) const {
    return filas_.at(static_cast<size_t>(pos))->Nombre();
}

QByteArrayView ListaEntradas::IpEn(int pos) const {
    return filas_.at(static_cast<size_t>(pos))->Ip();
}

const QByteArray& ListaEntradas::TipoEn(int pos) const {
    return *filas_.at(static_cast<size_t>(pos))->tipo;
}

QByteArrayView ListaEntradas::TextoEn(int pos, int columna) const {
    // Unlike EntradaEn, no range check: `pos` must be a listed row.
    const Fila& f = *filas_[static_cast<size_t>(pos)];
    switch (columna) {
    case ColIP:
        return f.Ip();
    case ColServidor:
        return f.Nombre();
    case ColTipo:
        return *f.tipo;
    default:
        return {};
    }
}

int ListaEntradas::PosicionDe(const QByteArray& nombre) const {
    const Fila* f = porNombre_->Buscar(nombre, HashDe(nombre));
    // The index gives the row, not its position, which takes a binary search more. EntradaDe does
    // without that.
    return f == nullptr ? -1 : PosicionDeFila(*f);
}

std::optional<Entrada> ListaEntradas::EntradaDe(const QByteArray& nombre) const {
    const Fila* f = porNombre_->Buscar(nombre, HashDe(nombre));
    if (f == nullptr)
        return std::nullopt;
    return Entrada{f->Nombre().toByteArray(), f->Ip().toByteArray(), *f->tipo};
}

void ListaEntradas::Eliminar(int pos) {
    if (pos < 0 || pos >= Cuenta())
        return;
    beginRemoveRows(QModelIndex(), pos, pos);
    const Fila* f = filas_[static_cast<size_t>(pos)];
    filas_.erase(filas_.begin() + pos);
    // `f` is still good after the erasure: only its pointer left `filas_`, while the row and its
    // name stay in their blocks.
    porNombre_->Quitar(f->Nombre(), f->hash);
    endRemoveRows();
}

// The rows and every block their texts lie in go together, each block given back whole.
void ListaEntradas::Vaciar() {
    beginResetModel();
    // Swapping with an empty vector gives the memory back, which clear() would not.
    std::vector<Fila*>().swap(filas_);
    porNombre_->Vaciar();
    // Before the clears below, which would free the blocks; if it took them, the vectors are
    // already empty.
    Retener(textos_, bloques_, tiposGuardados_);
    bloques_.clear();
    libresEnBloque_ = 0;
    textos_.clear();
    tiposGuardados_.clear();
    endResetModel();
}

int ListaEntradas::rowCount(const QModelIndex& parent) const {
    // A table is flat: a valid parent is a cell, and cells have no children.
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
            return AnsiAUnicode(Prestado(f.Ip()));
        case ColServidor:
            return AnsiAUnicode(Prestado(f.Nombre()));
        case ColTipo:
            return AnsiAUnicode(*f.tipo);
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
    // Whatever was not set here gets Qt's default, such as the section's number counted from 1.
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool ListaEntradas::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= NumColumnas)
        return false;
    // Each role is kept apart, so setting the alignment leaves the caption; the same role again
    // replaces its value.
    cabeceras_[static_cast<size_t>(section)].insert(role, value);
    emit headerDataChanged(orientation, section, section);
    return true;
}
