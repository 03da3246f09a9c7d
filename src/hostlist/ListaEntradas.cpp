#include "hostlist/ListaEntradas.h"

#include "hostlist/Ansi.h"
#include "hostlist/Claves.h"
#include "hostlist/ListaTipos.h"

#include "hostlist/Paralelo.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

// The key and its collation sort key are rebuilt when wanted (ties of the first eight bytes, the
// hidden column), which keeps a big list small in memory.
struct ListaEntradas::Fila {
    Entrada entrada;
    quint64 prefijo; // the first eight bytes of the sort key, big-endian: most comparisons end there
    size_t hash;     // of the name
    Orden modo;      // the sort mode the key was built under
    bool sustituida = false;

    QByteArray Clave() const { return ConstruirClave(modo, entrada); }
};

namespace {

// Eight bytes of the key from `desde`, big-endian, zeros past its end: the order of these words is
// the byte order of the keys as far as they reach.
quint64 Prefijo(std::string_view orden) {
    quint64 r = 0;
    for (size_t i = 0; i < 8; ++i)
        r = (r << 8) | (i < orden.size() ? static_cast<unsigned char>(orden[i]) : 0u);
    return r;
}

size_t HashDe(const QByteArray& nombre) {
    return qHash(nombre, size_t{0});
}

} // namespace

// The rows by name (exact bytes), and their owner: open addressing in sixteen tables chosen by
// the top bits of the hash, so a big load fills them on several threads at once.
class ListaEntradas::Indice {
public:
    static constexpr size_t NumTablas = 16;
    static size_t TablaDe(size_t hash) { return hash >> (sizeof(size_t) * 8 - 4); }

    ~Indice() {
        Vaciar();
        Esperar();
    }

    Fila* Buscar(const QByteArray& nombre, size_t hash) const {
        const Tabla& t = tablas_[TablaDe(hash)];
        if (t.huecos.empty())
            return nullptr;
        const size_t mascara = t.huecos.size() - 1;
        for (size_t i = hash & mascara;; i = (i + 1) & mascara) {
            Fila* f = t.huecos[i];
            if (f == nullptr)
                return nullptr;
            if (f->hash == hash && f->entrada.nombre == nombre)
                return f;
        }
    }

    // Takes the row; gives back the row of the same name it replaces, if any, now the caller's.
    Fila* Poner(Fila* f) {
        Tabla& t = tablas_[TablaDe(f->hash)];
        Reservar(t, 1);
        const size_t mascara = t.huecos.size() - 1;
        for (size_t i = f->hash & mascara;; i = (i + 1) & mascara) {
            Fila*& hueco = t.huecos[i];
            if (hueco == nullptr) {
                hueco = f;
                ++t.usados;
                return nullptr;
            }
            if (hueco->hash == f->hash && hueco->entrada.nombre == f->entrada.nombre)
                return std::exchange(hueco, f);
        }
    }

    // Gives back the row of that name, no longer held.
    std::unique_ptr<Fila> Quitar(const QByteArray& nombre, size_t hash) {
        Tabla& t = tablas_[TablaDe(hash)];
        if (t.huecos.empty())
            return nullptr;
        const size_t mascara = t.huecos.size() - 1;
        size_t i = hash & mascara;
        for (;; i = (i + 1) & mascara) {
            if (t.huecos[i] == nullptr)
                return nullptr;
            if (t.huecos[i]->hash == hash && t.huecos[i]->entrada.nombre == nombre)
                break;
        }
        std::unique_ptr<Fila> quitada(t.huecos[i]);
        t.huecos[i] = nullptr;
        --t.usados;
        // Rows further on in the run move back into the gap unless their own place lies after it.
        for (size_t j = (i + 1) & mascara; t.huecos[j] != nullptr; j = (j + 1) & mascara) {
            const size_t sitio = t.huecos[j]->hash & mascara;
            const bool quieta = i <= j ? (i < sitio && sitio <= j) : (i < sitio || sitio <= j);
            if (!quieta) {
                t.huecos[i] = t.huecos[j];
                t.huecos[j] = nullptr;
                i = j;
            }
        }
        return quitada;
    }

    // Room for n more rows in table `tabla` without growing.
    void Reservar(size_t tabla, size_t n) { Reservar(tablas_[tabla], n); }

    // A big list is freed on several threads, each emptying tables of its own, and behind the
    // caller's back: a reload after emptying need not wait for it. The rows are nobody's by then.
    void Vaciar() {
        Esperar();
        size_t filas = 0;
        for (const Tabla& t : tablas_)
            filas += t.usados;
        // Owned here until the thread has started, so a thread the system refuses leaks nothing.
        auto viejas = std::make_unique<std::array<Tabla, NumTablas>>();
        viejas->swap(tablas_);
        if (filas >= 65536) {
            try {
                std::array<Tabla, NumTablas>* v = viejas.get();
                liberador_ = std::thread([v] {
                    Liberar(*v, true);
                    delete v;
                });
                viejas.release();
                return;
            } catch (const std::system_error&) {
                // No thread to spare: freed here.
            }
        }
        Liberar(*viejas, filas >= 65536);
    }

    // Until the rows of the last emptying are freed.
    void Esperar() {
        if (liberador_.joinable())
            liberador_.join();
    }

private:
    struct Tabla {
        std::vector<Fila*> huecos; // a power of two, at most half used
        size_t usados = 0;
    };

    static void Reservar(Tabla& t, size_t n) {
        if ((t.usados + n) * 2 <= t.huecos.size())
            return;
        size_t tam = std::max<size_t>(t.huecos.size(), 16);
        while ((t.usados + n) * 2 > tam)
            tam *= 2;
        std::vector<Fila*> huecos(tam, nullptr);
        for (Fila* f : t.huecos)
            if (f != nullptr) {
                size_t i = f->hash & (tam - 1);
                while (huecos[i] != nullptr)
                    i = (i + 1) & (tam - 1);
                huecos[i] = f;
            }
        t.huecos = std::move(huecos);
    }

    static void Liberar(std::array<Tabla, NumTablas>& tablas, bool enParalelo) {
        EnParalelo(NumTablas, enParalelo ? 1 : NumTablas, [&tablas](size_t, size_t desde, size_t hasta) {
            for (size_t k = desde; k < hasta; ++k)
                for (Fila* f : tablas[k].huecos)
                    delete f;
        });
    }

    std::array<Tabla, NumTablas> tablas_;
    std::thread liberador_;
};

ListaEntradas::ListaEntradas(ListaTipos& tipos, QObject* parent)
    : QAbstractTableModel(parent), tipos_(tipos), porNombre_(std::make_unique<Indice>()) {}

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
    f->prefijo = Prefijo(std::string_view(claves).substr(inicio, largo));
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

// Merges the sorted runs [cortes[i], cortes[i + 1]) of v into one, every pair of runs cut into
// pieces merged on several threads. Stable: of equal items those of the earlier run come first.
// menorEn(h) is the comparison thread h uses.
template <typename MenorEn> void MezclarTramos(std::vector<Par>& v, std::vector<size_t> cortes, MenorEn menorEn) {
    std::vector<Par> otro(v.size());
    while (cortes.size() > 2) {
        struct Pieza {
            size_t a0, a1, b0, b1, salida;
        };
        std::vector<Pieza> piezas;
        std::vector<size_t> siguientes{0};
        for (size_t i = 0; i + 1 < cortes.size(); i += 2) {
            const size_t a0 = cortes[i];
            const size_t a1 = cortes[i + 1];
            if (i + 2 >= cortes.size()) {
                piezas.push_back({a0, a1, a1, a1, a0});
                siguientes.push_back(a1);
                break;
            }
            const size_t b1 = cortes[i + 2];
            constexpr size_t Trozos = 8;
            size_t pa = a0;
            size_t pb = a1;
            for (size_t k = 1; k <= Trozos; ++k) {
                const size_t qa = k == Trozos ? a1 : a0 + (a1 - a0) * k / Trozos;
                const size_t qb =
                    k == Trozos || qa == a1
                        ? b1
                        : static_cast<size_t>(std::lower_bound(v.begin() + static_cast<std::ptrdiff_t>(pb),
                                                               v.begin() + static_cast<std::ptrdiff_t>(b1), v[qa],
                                                               menorEn(0)) -
                                              v.begin());
                piezas.push_back({pa, qa, pb, qb, a0 + (pa - a0) + (pb - a1)});
                pa = qa;
                pb = qb;
            }
            siguientes.push_back(b1);
        }
        EnParalelo(piezas.size(), 1, [&](size_t h, size_t desde, size_t hasta) {
            const auto menor = menorEn(h);
            for (size_t k = desde; k < hasta; ++k) {
                const Pieza& p = piezas[k];
                const auto base = v.begin();
                std::merge(base + static_cast<std::ptrdiff_t>(p.a0), base + static_cast<std::ptrdiff_t>(p.a1),
                           base + static_cast<std::ptrdiff_t>(p.b0), base + static_cast<std::ptrdiff_t>(p.b1),
                           otro.begin() + static_cast<std::ptrdiff_t>(p.salida), menor);
            }
        });
        v.swap(otro);
        cortes = std::move(siguientes);
    }
}

} // namespace

// Collation keys cost about a microsecond each, so a big load shares the rows out among the cores:
// each thread builds and sorts its share, and the shares are merged, in parallel too.
std::vector<ListaEntradas::Fila*> ListaEntradas::NuevasFilas(std::vector<Entrada>& entradas,
                                                             std::vector<std::unique_ptr<Fila>>& duenas) const {
    duenas.resize(entradas.size());
    std::vector<Par> pares(entradas.size());
    constexpr size_t PorHilo = 8192;
    // A collator for each thread: ICU's are not to be shared.
    std::vector<std::unique_ptr<Colacion>> copias(
        PartesParalelas(entradas.size(), PorHilo) > 1 ? PartesParalelas(std::numeric_limits<size_t>::max(), 1) : 1);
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
    EnParalelo(entradas.size(), PorHilo, [&](size_t h, size_t desde, size_t hasta) {
        const Colacion& colacion = h == 0 ? colacion_ : *copias[h];
        std::string& bloque = claves[h];
        bloque.reserve((hasta - desde) * 96);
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
        std::sort(pares.begin() + static_cast<std::ptrdiff_t>(desde),
                  pares.begin() + static_cast<std::ptrdiff_t>(hasta), menorEn(h));
        const std::lock_guard<std::mutex> cerrojo(cortesMutex);
        cortes.push_back(hasta);
    });
    std::vector<Entrada>().swap(entradas); // emptied into the rows; its room goes before the merge needs more
    std::sort(cortes.begin(), cortes.end());
    MezclarTramos(pares, cortes, menorEn);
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
        std::array<const char*, 256> compartidos{};
        for (Entrada& e : entradas) {
            const char*& visto = compartidos[(reinterpret_cast<quintptr>(e.tipo.constData()) >> 4) % 256];
            if (visto == e.tipo.constData())
                continue;
            e.tipo = *tiposVistos.insert(e.tipo);
            visto = e.tipo.constData();
        }
    }
    std::vector<std::unique_ptr<Fila>> duenas;
    std::vector<Fila*> nuevas = NuevasFilas(entradas, duenas);
    std::vector<unsigned char> tablas(duenas.size());
    std::array<size_t, Indice::NumTablas> porTabla{};
    for (size_t i = 0; i < duenas.size(); ++i) {
        tablas[i] = static_cast<unsigned char>(Indice::TablaDe(duenas[i]->hash));
        ++porTabla[tablas[i]];
    }
    for (size_t t = 0; t < Indice::NumTablas; ++t)
        porNombre_->Reservar(t, porTabla[t]);
    std::vector<std::vector<std::unique_ptr<Fila>>> sustituidas(Indice::NumTablas);
    for (size_t t = 0; t < Indice::NumTablas; ++t)
        sustituidas[t].reserve(porTabla[t]);
    // From here the index owns the rows, and nothing below allocates until they are all in it.
    std::vector<Fila*> enOrden(duenas.size());
    for (size_t i = 0; i < duenas.size(); ++i)
        enOrden[i] = duenas[i].release();

    // In record order, each row takes over its name: a later record of a name, like an entry
    // already listed under it, is replaced, as one insertion after another would leave it. Each
    // thread fills tables of its own.
    beginResetModel();
    EnParalelo(Indice::NumTablas, 1, [&](size_t, size_t desde, size_t hasta) {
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
