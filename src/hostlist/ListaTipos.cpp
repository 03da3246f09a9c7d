// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/ListaTipos.h"

#include "hostlist/Ansi.h"
#include "hostlist/Claves.h"
#include "hostlist/MezclaParalela.h"
#include "hostlist/Paralelo.h"
#include "hostlist/PrefijoClave.h"
#include "hostlist/Recientes.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

namespace {

// About a microsecond per collation key: a share of 2,048 new types is worth a worker.
constexpr size_t ClavesPorHilo = 2048;
// A look-up or two per entry: a share of 16,384 entries, under a millisecond of work on one
// thread, is worth handing over; a smaller list is checked here.
constexpr size_t EntradasPorHilo = 16384;
// Laying out and sorting a type is a fraction of a microsecond: a share of 4,096 is worth a worker.
constexpr size_t PrefijosPorHilo = 4096;
// Up to this many new types among those held go in one by one, a binary search and a move each;
// more, and one sort and merge of the whole list costs less.
constexpr size_t PocosNuevos = 32;

} // namespace

ListaTipos::ListaTipos(QObject* parent)
    : QAbstractListModel(parent), colacion_(Colacion::LocaleDelEntorno(), Colacion::Nivel::SinMayusculas),
      pliegues_(std::make_shared<ConjuntoPliegues>()) {}

BaseDeTipos ListaTipos::BaseParaCargar() const {
    return {colacion_.Clonar(), pliegues_, versionPliegues_};
}

ConjuntoPliegues& ListaTipos::PlieguesPropios() {
    // Only this thread makes new holders of the set, so a count of one stays one.
    if (pliegues_.use_count() > 1)
        pliegues_ = std::make_shared<ConjuntoPliegues>(*pliegues_);
    ++versionPliegues_;
    return *pliegues_;
}

namespace {

// Case-insensitive order (the byte order of the sort keys is the collator's); texts equal but for
// case fall back to their bytes, so the order never depends on the order of adding.
bool Menor(QByteArrayView claveA, const QByteArray& a, QByteArrayView claveB, const QByteArray& b) {
    const auto vista = [](QByteArrayView v) { return std::string_view(v.data(), static_cast<size_t>(v.size())); };
    if (const int c = vista(claveA).compare(vista(claveB)); c != 0)
        return c < 0;
    return a < b;
}

} // namespace

void ListaTipos::AnadirTipo(const QByteArray& tipo) {
    AnadirTipos(1, [&tipo](qsizetype) -> const QByteArray& { return tipo; });
}

void ListaTipos::AnadirTipos(qsizetype cuenta, const std::function<const QByteArray&(qsizetype)>& tipo) {
    // The texts read here in order (`tipo` need not be called from several threads), the first
    // spelling of each fold kept (on several threads, by the folds' hashes).
    std::vector<const QByteArray*> ofrecidos(static_cast<size_t>(cuenta));
    for (qsizetype i = 0; i < cuenta; ++i)
        ofrecidos[static_cast<size_t>(i)] = &tipo(i);
    const std::vector<const QByteArray*> nuevos = PlieguesPropios().AnadirVarios(ofrecidos);
    if (nuevos.empty())
        return;
    TiposPreparados ordenados;
    Ordenar(nuevos, colacion_, ordenados);
    Fusionar(std::move(ordenados.tipos), ordenados.claves);
}

TiposPreparados ListaTipos::Preparar(const std::vector<const QByteArray*>& enOrden, const BaseDeTipos& base) {
    TiposPreparados p;
    p.version = base.version;
    // A reload meets mostly the types held: those are only told apart from the others.
    std::vector<const QByteArray*> otros;
    if (base.tenidos && !base.tenidos->Vacio()) {
        const std::vector<char> tenido = base.tenidos->Contienen(enOrden);
        for (size_t i = 0; i < enOrden.size(); ++i)
            (tenido[i] ? p.tenidos : otros).push_back(enOrden[i]);
    }
    const std::vector<const QByteArray*>& nuevos = p.tenidos.empty() ? enOrden : otros;
    // The folds told apart while the keys are made and sorted: of many new types few are other
    // spellings of each other, and the keys of those few are let go.
    // Fewer than a worker's share of keys are done here, the folds first.
    std::vector<char> nuevo;
    const auto plegar = [&] { nuevo = p.pliegues.AnadirMarcando(nuevos); };
    Encargo aparte;
    if (nuevos.size() >= ClavesPorHilo)
        aparte = Encargo(plegar);
    else
        plegar();
    Ordenar(nuevos, *base.colacion, p, [&]() -> const std::vector<char>& {
        aparte.Esperar();
        return nuevo;
    });
    return p;
}

void ListaTipos::AnadirPreparados(TiposPreparados& preparados) {
    // Folds held when the load began and let go since are offered again, as any text is.
    const bool otrosPliegues = preparados.version != versionPliegues_;
    if (tipos_.empty() && !otrosPliegues) {
        pliegues_ = std::make_shared<ConjuntoPliegues>(std::move(preparados.pliegues));
        ++versionPliegues_;
        Fusionar(std::move(preparados.tipos), preparados.claves);
        return;
    }
    // Of the prepared folds, those the rows hold already go; the rest stay in order. A reload of
    // the types held brings none: then the folds are not touched, nor copied if still shared.
    if (!preparados.tipos.empty()) {
        std::vector<const QByteArray*> textos(preparados.tipos.size());
        for (size_t i = 0; i < textos.size(); ++i)
            textos[i] = &preparados.tipos[i];
        std::vector<QByteArray> tipos;
        std::vector<QByteArrayView> claves;
        for (const QByteArray* t : PlieguesPropios().AnadirVarios(textos)) {
            const auto i = static_cast<size_t>(t - preparados.tipos.data());
            tipos.push_back(std::move(preparados.tipos[i]));
            claves.push_back(preparados.claves[i]);
        }
        Fusionar(std::move(tipos), claves);
    }
    if (otrosPliegues && !preparados.tenidos.empty()) {
        TiposPreparados otros;
        Ordenar(PlieguesPropios().AnadirVarios(preparados.tenidos), colacion_, otros);
        Fusionar(std::move(otros.tipos), otros.claves);
    }
}

namespace {

// The keys of texts [desde, hasta) one after another in `bloque`, and a view of each.
void ClavesEnBloque(const std::vector<const QByteArray*>& textos, size_t desde, size_t hasta, const Colacion& colacion,
                    QByteArray& bloque, std::vector<QByteArrayView>& claves) {
    // Where each key ends, the views made once the block stops growing.
    std::vector<qsizetype> fin(hasta - desde);
    for (size_t i = desde; i < hasta; ++i) {
        colacion.ClaveCompletaEn(*textos[i], bloque);
        fin[i - desde] = bloque.size();
    }
    for (size_t i = desde; i < hasta; ++i) {
        const qsizetype inicio = i == desde ? 0 : fin[i - desde - 1];
        claves[i] = QByteArrayView(bloque.constData() + inicio, fin[i - desde] - inicio);
    }
}

// The collator of each part of a call: the one given for the first, a copy for each other.
std::vector<std::unique_ptr<Colacion>> CopiasPorParte(size_t partes, const Colacion& colacion) {
    std::vector<std::unique_ptr<Colacion>> copias(partes);
    for (size_t h = 1; h < partes; ++h)
        copias[h] = colacion.Clonar();
    return copias;
}

} // namespace

std::vector<QByteArrayView> ListaTipos::Claves(const std::vector<const QByteArray*>& textos, const Colacion& colacion,
                                               std::vector<QByteArray>& bytes) {
    std::vector<QByteArrayView> claves(textos.size());
    const size_t partes = PartesParalelas(textos.size(), ClavesPorHilo);
    const std::vector<std::unique_ptr<Colacion>> copias = CopiasPorParte(partes, colacion);
    bytes.assign(partes, QByteArray());
    EnParalelo(textos.size(), ClavesPorHilo, [&](size_t h, size_t desde, size_t hasta) {
        ClavesEnBloque(textos, desde, hasta, h == 0 ? colacion : *copias[h], bytes[h], claves);
    });
    return claves;
}

void ListaTipos::Ordenar(const std::vector<const QByteArray*>& textos, const Colacion& colacion,
                         TiposPreparados& destino, const std::function<const std::vector<char>&()>& quedan) {
    // The first 24 key bytes beside each text settle most comparisons without reading the key:
    // types often share their first words.
    struct Prefijo {
        std::array<quint64, 3> bytes;
        size_t indice;
    };
    const size_t n = textos.size();
    std::vector<QByteArrayView> claves(n);
    std::vector<Prefijo> orden(n);
    const auto menor = [&](const Prefijo& a, const Prefijo& b) {
        // Word by word: comparing the arrays whole calls memcmp for every pair.
        for (size_t w = 0; w < a.bytes.size(); ++w)
            if (a.bytes[w] != b.bytes[w])
                return a.bytes[w] < b.bytes[w];
        return Menor(claves[a.indice], *textos[a.indice], claves[b.indice], *textos[b.indice]);
    };
    // Each part makes its texts' keys and sorts them, in one pass while they are in its cache; the
    // parts are merged after, and comparisons only read, so one serves all. The texts are copied
    // last: a copy writes the text's count, which lies by its bytes, and the folds are read from
    // those bytes meanwhile.
    const size_t partes = PartesParalelas(n, ClavesPorHilo);
    const std::vector<std::unique_ptr<Colacion>> copias = CopiasPorParte(partes, colacion);
    destino.bytesDeClaves.assign(partes, QByteArray());
    std::vector<size_t> cortes{0};
    std::mutex cortesMutex;
    EnParalelo(n, ClavesPorHilo, [&](size_t h, size_t desde, size_t hasta) {
        ClavesEnBloque(textos, desde, hasta, h == 0 ? colacion : *copias[h], destino.bytesDeClaves[h], claves);
        for (size_t i = desde; i < hasta; ++i) {
            const std::string_view vista(claves[i].data(), static_cast<size_t>(claves[i].size()));
            orden[i].indice = i;
            for (size_t w = 0; w < orden[i].bytes.size(); ++w)
                orden[i].bytes[w] = PrefijoClave(vista, w * 8);
        }
        std::sort(orden.begin() + static_cast<std::ptrdiff_t>(desde),
                  orden.begin() + static_cast<std::ptrdiff_t>(hasta), menor);
        const std::lock_guard<std::mutex> cerrojo(cortesMutex);
        cortes.push_back(hasta);
    });
    std::sort(cortes.begin(), cortes.end());
    MezclarTramos(orden, cortes, [&menor](size_t) { return menor; });
    if (quedan) {
        const std::vector<char>& marcas = quedan();
        orden.erase(std::remove_if(orden.begin(), orden.end(), [&](const Prefijo& p) { return !marcas[p.indice]; }),
                    orden.end());
    }

    destino.tipos.resize(orden.size());
    destino.claves.resize(orden.size());
    EnParalelo(orden.size(), PrefijosPorHilo, [&](size_t, size_t desde, size_t hasta) {
        for (size_t k = desde; k < hasta; ++k) {
            destino.tipos[k] = *textos[orden[k].indice];
            destino.claves[k] = claves[orden[k].indice];
        }
    });
}

void ListaTipos::Fusionar(std::vector<QByteArray> tipos, const std::vector<QByteArrayView>& claves) {
    if (tipos.empty())
        return;
    indice_.clear();
    direcciones_.clear();
    const size_t antes = tipos_.size();
    if (antes == 0) {
        beginInsertRows(QModelIndex(), 0, static_cast<int>(tipos.size()) - 1);
        tipos_ = std::move(tipos);
        endInsertRows();
        return;
    }
    // The rows keep no keys (a list of many types would hold them all for the few it takes in
    // later): a new type's place is found with the keys of the rows its search meets, some twenty.
    const auto posicion = [this](QByteArrayView clave, const QByteArray& tipo) {
        size_t fila = 0;
        for (size_t hasta = tipos_.size(); fila < hasta;) {
            const size_t medio = (fila + hasta) / 2;
            if (Menor(clave, tipo, colacion_.ClaveCompleta(tipos_[medio]), tipos_[medio]))
                hasta = medio;
            else
                fila = medio + 1;
        }
        return fila;
    };
    if (tipos.size() <= PocosNuevos) {
        // A few rows among many: one insertion each, as they would come one by one.
        for (size_t i = 0; i < tipos.size(); ++i) {
            const size_t fila = posicion(claves[i], tipos[i]);
            beginInsertRows(QModelIndex(), static_cast<int>(fila), static_cast<int>(fila));
            tipos_.insert(tipos_.begin() + static_cast<std::ptrdiff_t>(fila), std::move(tipos[i]));
            endInsertRows();
        }
        return;
    }
    // Each new type's place among the rows: searched for when that takes fewer keys than the rows
    // have, from every row's key otherwise. The places follow the new types' order.
    std::vector<size_t> sitios(tipos.size());
    size_t pasos = 1;
    while ((size_t{1} << pasos) < antes)
        ++pasos;
    if (tipos.size() * pasos < antes) {
        for (size_t j = 0; j < tipos.size(); ++j)
            sitios[j] = posicion(claves[j], tipos[j]);
    } else {
        std::vector<const QByteArray*> filas(antes);
        for (size_t i = 0; i < antes; ++i)
            filas[i] = &tipos_[i];
        std::vector<QByteArray> bytes;
        const std::vector<QByteArrayView> tenidas = Claves(filas, colacion_, bytes);
        for (size_t i = 0, j = 0; j < tipos.size(); ++j) {
            while (i < antes && !Menor(claves[j], tipos[j], tenidas[i], tipos_[i]))
                ++i;
            sitios[j] = i;
        }
    }
    std::vector<QByteArray> todos;
    todos.reserve(antes + tipos.size());
    for (size_t i = 0, j = 0; i < antes || j < tipos.size();)
        todos.push_back(std::move(j < tipos.size() && sitios[j] == i ? tipos[j++] : tipos_[i++]));
    beginResetModel();
    tipos_ = std::move(todos);
    endResetModel();
}

namespace {

quint64 HashDe(const QByteArray& texto) {
    return static_cast<quint64>(qHash(QByteArrayView(texto), size_t{0}));
}

size_t RanuraDe(const char* datos, size_t mascara) {
    return static_cast<size_t>((static_cast<quint64>(reinterpret_cast<quintptr>(datos)) * 0x9E3779B97F4A7C15ull) >>
                               32) &
           mascara;
}

// Twice the rows, to a power of two.
size_t TamIndice(size_t filas) {
    size_t tam = 16;
    while (tam < filas * 2)
        tam *= 2;
    return tam;
}

} // namespace

void ListaTipos::IndexarDirecciones() {
    const size_t tam = TamIndice(tipos_.size());
    direcciones_.assign(tam, {});
    for (size_t fila = 0; fila < tipos_.size(); ++fila) {
        const QByteArray& t = tipos_[fila];
        // Rows never share their bytes with each other: they differ. Long texts go by their bytes.
        if (t.size() > 0xFFFFFFFF)
            continue;
        size_t r = RanuraDe(t.constData(), tam - 1);
        while (direcciones_[r].datos != nullptr)
            r = (r + 1) & (tam - 1);
        direcciones_[r] = {t.constData(), static_cast<quint32>(t.size()), static_cast<quint32>(fila)};
    }
}

void ListaTipos::IndexarTextos() {
    const size_t tam = TamIndice(tipos_.size());
    indice_.assign(tam, {0, 0});
    for (size_t fila = 0; fila < tipos_.size(); ++fila) {
        const quint64 h = HashDe(tipos_[fila]);
        size_t r = static_cast<size_t>(h) & (tam - 1);
        while (indice_[r].second != 0)
            r = (r + 1) & (tam - 1);
        indice_[r] = {static_cast<quint32>(h >> 32), static_cast<quint32>(fila + 1)};
    }
}

qsizetype ListaTipos::FilaPorDireccion(TipoGuardado tipo) const {
    // A row shares its bytes with the entries that offered it, and stored bytes never change: the
    // same address and length are the same text.
    const size_t mascara = direcciones_.size() - 1;
    for (size_t r = RanuraDe(tipo.Direccion(), mascara); direcciones_[r].datos != nullptr; r = (r + 1) & mascara)
        if (direcciones_[r].datos == tipo.Direccion() && direcciones_[r].largo == tipo.Largo())
            return static_cast<qsizetype>(direcciones_[r].fila);
    return -1;
}

qsizetype ListaTipos::FilaPorTexto(const QByteArray& tipo) const {
    const quint64 h = HashDe(tipo);
    const auto alto = static_cast<quint32>(h >> 32);
    const size_t mascara = indice_.size() - 1;
    for (size_t r = static_cast<size_t>(h) & mascara; indice_[r].second != 0; r = (r + 1) & mascara) {
        if (indice_[r].first != alto)
            continue;
        const size_t fila = indice_[r].second - 1;
        if (tipos_[fila] == tipo)
            return static_cast<qsizetype>(fila);
    }
    return -1;
}

std::optional<std::vector<ListaTipos::Adopcion>>
ListaTipos::Cotejar(qsizetype cuenta, const std::function<TipoGuardado(qsizetype)>& tipo) {
    if (tipos_.empty() || cuenta == 0) {
        if (tipos_.empty() && cuenta == 0)
            return std::vector<Adopcion>{};
        return std::nullopt;
    }
    if (direcciones_.empty())
        IndexarDirecciones();
    // Each part notes where it first meets each row held, and the texts it meets at an address
    // no row holds: a row's text in other bytes, another spelling of a type held, or a new type.
    constexpr quint32 Ninguna = ~quint32{0};
    const size_t filas = tipos_.size();
    const size_t partes = PartesParalelas(static_cast<size_t>(cuenta), EntradasPorHilo);
    std::vector<std::vector<quint32>> primera(partes);
    std::vector<std::vector<std::pair<quint32, const QByteArray*>>> otrosDe(partes);
    EnParalelo(static_cast<size_t>(cuenta), EntradasPorHilo, [&](size_t h, size_t desde, size_t hasta) {
        std::vector<quint32>& p = primera[h];
        p.assign(filas, Ninguna);
        Recientes recientes;
        for (size_t i = desde; i < hasta; ++i) {
            const TipoGuardado t = tipo(static_cast<qsizetype>(i));
            // The same text met earlier in this part decided already.
            if (recientes.Visto(t))
                continue;
            const qsizetype fila = FilaPorDireccion(t);
            if (fila < 0)
                otrosDe[h].emplace_back(static_cast<quint32>(i), &t.Texto());
            else if (p[static_cast<size_t>(fila)] == Ninguna)
                p[static_cast<size_t>(fila)] = static_cast<quint32>(i);
        }
    });
    std::vector<quint32>& antes = primera[0];
    for (size_t h = 1; h < partes; ++h)
        for (size_t f = 0; f < filas; ++f)
            antes[f] = std::min(antes[f], primera[h][f]);
    std::vector<std::pair<quint32, const QByteArray*>> otros;
    for (const auto& parte : otrosDe)
        otros.insert(otros.end(), parte.begin(), parte.end());

    if (!otros.empty()) {
        // Texts met in bytes of their own are looked for by their bytes.
        if (indice_.empty())
            IndexarTextos();
        std::vector<qsizetype> filaDe(otros.size());
        EnParalelo(otros.size(), EntradasPorHilo, [&](size_t, size_t desde, size_t hasta) {
            for (size_t k = desde; k < hasta; ++k)
                filaDe[k] = FilaPorTexto(*otros[k].second);
        });
        // The rows met only in bytes of their own.
        const std::vector<quint32> porDireccion = antes;
        std::vector<Adopcion> adoptar;
        size_t quedan = 0;
        for (size_t k = 0; k < otros.size(); ++k) {
            const auto [i, t] = otros[k];
            if (filaDe[k] < 0) {
                otros[quedan++] = otros[k];
                continue;
            }
            const auto f = static_cast<size_t>(filaDe[k]);
            if (porDireccion[f] == Ninguna && antes[f] == Ninguna)
                adoptar.emplace_back(f, t);
            antes[f] = std::min(antes[f], i);
        }
        otros.resize(quedan);
        if (std::find(antes.begin(), antes.end(), Ninguna) != antes.end() || !OtrosTrasLosTenidos(otros, antes))
            return std::nullopt;
        return adoptar;
    }
    // Every row held must still be met.
    if (std::find(antes.begin(), antes.end(), Ninguna) != antes.end())
        return std::nullopt;
    return std::vector<Adopcion>{};
}

void ListaTipos::AdoptarBytes(const std::vector<Adopcion>& adopciones) {
    for (const auto& [f, t] : adopciones)
        tipos_[f] = *t;
    if (!adopciones.empty())
        direcciones_.clear();
}

bool ListaTipos::OtrosTrasLosTenidos(const std::vector<std::pair<quint32, const QByteArray*>>& otros,
                                     const std::vector<quint32>& antes) const {
    // Each other text must fold to a type held, met in its held spelling first.
    if (otros.empty())
        return true;
    QHash<QByteArray, quint32> porPliegue;
    porPliegue.reserve(static_cast<qsizetype>(tipos_.size()));
    for (size_t f = 0; f < tipos_.size(); ++f)
        porPliegue.insert(Normalizar(tipos_[f]), static_cast<quint32>(f));
    for (const auto& [i, t] : otros) {
        const auto it = porPliegue.constFind(Normalizar(*t));
        if (it == porPliegue.constEnd() || antes[*it] > i)
            return false;
    }
    return true;
}

void ListaTipos::Reconstruir(qsizetype cuenta, const std::function<TipoGuardado(qsizetype)>& tipo) {
    if (const std::optional<std::vector<Adopcion>> adopciones = Cotejar(cuenta, tipo)) {
        AdoptarBytes(*adopciones);
        return;
    }
    // Each part's types in the order first met; the first of them in part order are the first
    // of the whole list.
    std::vector<std::vector<const QByteArray*>> tiposDe(PartesParalelas(static_cast<size_t>(cuenta), EntradasPorHilo));
    EnParalelo(static_cast<size_t>(cuenta), EntradasPorHilo, [&](size_t h, size_t desde, size_t hasta) {
        QSet<QByteArray> vistos;
        Recientes recientes;
        for (size_t i = desde; i < hasta; ++i) {
            const TipoGuardado t = tipo(static_cast<qsizetype>(i));
            if (recientes.Visto(t))
                continue;
            const qsizetype antes = vistos.size();
            vistos.insert(t.Texto());
            if (vistos.size() != antes)
                tiposDe[h].push_back(&t.Texto());
        }
    });
    std::vector<const QByteArray*> enOrden;
    for (const std::vector<const QByteArray*>& parte : tiposDe)
        enOrden.insert(enOrden.end(), parte.begin(), parte.end());
    Vaciar();
    AnadirTipos(static_cast<qsizetype>(enOrden.size()),
                [&enOrden](qsizetype i) -> const QByteArray& { return *enOrden[static_cast<size_t>(i)]; });
}

void ListaTipos::Vaciar() {
    beginResetModel();
    indice_.clear();
    direcciones_.clear();
    tipos_.clear();
    pliegues_ = std::make_shared<ConjuntoPliegues>();
    ++versionPliegues_;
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
