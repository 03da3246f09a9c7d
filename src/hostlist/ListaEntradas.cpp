// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/ListaEntradas.h"

#include "hostlist/Ansi.h"
#include "hostlist/Claves.h"
#include "hostlist/ListaTipos.h"

#include "hostlist/FilaLista.h"
#include "hostlist/IndiceNombres.h"
#include "hostlist/ListaPreparada.h"
#include "hostlist/MezclaParalela.h"
#include "hostlist/Paralelo.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// A row's prefix and its share of the sort's comparisons cost some tenths of a microsecond: a
// share of 8,192 rows, some milliseconds of work, is worth handing to a worker. A smaller load is
// sorted here.
constexpr size_t FilasPorHilo = 8192;
// A row tied with others costs a microsecond or more (its key's next bytes, or comparisons): 1,024
// of them are worth a worker.
constexpr size_t EmpatadasPorHilo = 1024;
// Filling the name index costs a look-up a row: fewer rows than this fill it here.
constexpr size_t FilasParaIndexarEnParalelo = 16384;
// Words of sort key a load holds for each row beyond the row's own, while it sorts.
constexpr size_t PalabrasDeCarga = 2;
// Rows tied on those words are told apart by their keys' next bytes, each row's costing about what
// a few comparisons do: a group of this many rows or fewer is sorted by comparisons.
constexpr size_t PocasParaOtraRonda = 4;
// Blocks this big or bigger are mapped on their own.
constexpr int UmbralDeBloqueAparte = 256 * 1024;
// Rows of a block for insertions one at a time.
constexpr size_t FilasPorBloqueSuelto = 1024;
// Telling a few hundred types apart and sorting them is well under a millisecond: fewer are done
// in line, more beside the rest of the load.
constexpr size_t TiposParaPrepararAparte = 256;
// A part's table of types starts with room for 512, in 16 KiB: most lists have fewer.
constexpr size_t HuecosDeTipos = 1024;

quint32 HashDe(QByteArrayView nombre) {
    return IndiceNombres::HashDe(nombre);
}

// Bytes that need no owner of their own: views into a block the list holds.
QByteArray Prestado(QByteArrayView v) {
    return QByteArray::fromRawData(v.data(), v.size());
}

// A type's hash, at each record of a load: words of eight bytes multiplied in, then mixed, so both
// ends of it spread (the tables take the low bits, UnaCopiaPorTexto's the top ones).
size_t HashDeTipo(QByteArrayView texto) {
    constexpr quint64 Mezcla = 0xbf58476d1ce4e5b9ull;
    quint64 h = 0x9e3779b97f4a7c15ull ^ static_cast<quint64>(texto.size());
    const char* p = texto.data();
    auto quedan = static_cast<size_t>(texto.size());
    for (; quedan >= 8; p += 8, quedan -= 8) {
        quint64 palabra;
        std::memcpy(&palabra, p, 8);
        h = (h ^ palabra) * Mezcla;
        h ^= h >> 31;
    }
    if (quedan > 0) {
        quint64 palabra = 0;
        std::memcpy(&palabra, p, quedan);
        h = (h ^ palabra) * Mezcla;
    }
    h ^= h >> 29;
    h *= 0x94d049bb133111ebull;
    return static_cast<size_t>(h ^ (h >> 32));
}

// Each type a part meets once, for its rows to point to while the load lasts, with the hash of each
// one's bytes, in the order the part met them. They are views of the records' bytes: the load keeps
// copies of only those it keeps, after all parts are read. Their room is reserved for every record
// of the part, so they never move (only the pages used are ever touched) and a row's type tells its
// place among them. They are filled here and handed over when the part is done: the vectors given
// lie side by side with the other parts', and writing to them at every new type would pass their
// cache lines from core to core.
class TiposDeParte {
public:
    TiposDeParte(std::vector<QByteArray>& vistas, std::vector<size_t>& hashes, size_t registros)
        : destinoVistas_(vistas), destinoHashes_(hashes) {
        vistas_.reserve(registros);
    }
    ~TiposDeParte() {
        // Moved, the views stay where the rows point.
        destinoVistas_ = std::move(vistas_);
        destinoHashes_ = std::move(hashes_);
    }
    TiposDeParte(const TiposDeParte&) = delete;
    TiposDeParte& operator=(const TiposDeParte&) = delete;
    const QByteArray* Tipo(QByteArrayView texto) {
        const size_t hash = HashDeTipo(texto);
        if ((vistas_.size() + 1) * 2 > huecos_.size())
            Crecer();
        const size_t mascara = huecos_.size() - 1;
        size_t r = hash & mascara;
        for (; huecos_[r].second != 0; r = (r + 1) & mascara)
            if (huecos_[r].first == static_cast<quint32>(hash >> 32)) {
                const QByteArray& visto = vistas_[huecos_[r].second - 1];
                if (visto.size() == texto.size() &&
                    std::memcmp(visto.constData(), texto.data(), static_cast<size_t>(texto.size())) == 0)
                    return &visto;
            }
        Q_ASSERT(vistas_.size() < vistas_.capacity());
        vistas_.push_back(QByteArray::fromRawData(texto.data(), texto.size()));
        hashes_.push_back(hash);
        huecos_[r] = {static_cast<quint32>(hash >> 32), static_cast<quint32>(vistas_.size())};
        return &vistas_.back();
    }

private:
    void Crecer() {
        std::vector<std::pair<quint32, quint32>> viejos(std::max<size_t>(HuecosDeTipos, huecos_.size() * 2));
        viejos.swap(huecos_);
        const size_t mascara = huecos_.size() - 1;
        for (const auto& h : viejos)
            if (h.second != 0) {
                size_t r = hashes_[h.second - 1] & mascara;
                while (huecos_[r].second != 0)
                    r = (r + 1) & mascara;
                huecos_[r] = h;
            }
    }

    std::vector<QByteArray>& destinoVistas_;
    std::vector<size_t>& destinoHashes_;
    std::vector<QByteArray> vistas_;
    std::vector<size_t> hashes_;
    // A power of two, at most half used: the hash's high bits and the view's place + 1 (0: free).
    std::vector<std::pair<quint32, quint32>> huecos_;
};

// Where a copy of a type lies: its part, and its place in that part's copies.
struct SitioTipo {
    quint32 parte;
    quint32 pos;
    bool operator==(const SitioTipo& o) const { return parte == o.parte && pos == o.pos; }
};

// For each part's copies of its types (in the order the part met them), the copy the whole load
// keeps of that text: the earliest part's. The texts are shared out by their hashes' top bits
// among tables filled on several threads, each walking the parts in order, so the copy kept is the
// one a single pass would keep.
std::vector<std::vector<SitioTipo>> UnaCopiaPorTexto(const std::vector<std::vector<QByteArray>>& tipos,
                                                     const std::vector<std::vector<size_t>>& hashes) {
    constexpr size_t NumTablas = 16;
    const auto tablaDe = [](size_t hash) { return hash >> (sizeof(size_t) * 8 - 4); };
    std::vector<std::vector<SitioTipo>> unico(tipos.size());
    for (size_t h = 0; h < tipos.size(); ++h)
        unico[h].resize(tipos[h].size());
    // Each table's copies, part by part and in each part's order, in room counted first: the
    // copies of a list of many types are many, and this runs while the load is at its biggest.
    std::array<size_t, NumTablas> cuantos{};
    for (const std::vector<size_t>& deParte : hashes)
        for (const size_t hash : deParte)
            ++cuantos[tablaDe(hash)];
    std::array<std::vector<SitioTipo>, NumTablas> deTabla;
    for (size_t tabla = 0; tabla < NumTablas; ++tabla)
        deTabla[tabla].reserve(cuantos[tabla]);
    for (size_t h = 0; h < tipos.size(); ++h)
        for (size_t k = 0; k < hashes[h].size(); ++k)
            deTabla[tablaDe(hashes[h][k])].push_back({static_cast<quint32>(h), static_cast<quint32>(k)});
    EnParalelo(NumTablas, 1, [&](size_t, size_t desde, size_t hasta) {
        for (size_t tabla = desde; tabla < hasta; ++tabla) {
            const std::vector<SitioTipo>& copias = deTabla[tabla];
            size_t tam = 16;
            while (tam < copias.size() * 2)
                tam *= 2;
            // The copy kept, by its place among the table's copies plus one (0: free).
            std::vector<quint32> huecos(tam, 0);
            for (size_t c = 0; c < copias.size(); ++c) {
                const SitioTipo& s = copias[c];
                const size_t hash = hashes[s.parte][s.pos];
                const QByteArray& t = tipos[s.parte][s.pos];
                size_t r = hash & (tam - 1);
                for (; huecos[r] != 0; r = (r + 1) & (tam - 1)) {
                    const SitioTipo& o = copias[huecos[r] - 1];
                    if (hashes[o.parte][o.pos] == hash && tipos[o.parte][o.pos] == t)
                        break;
                }
                if (huecos[r] == 0)
                    huecos[r] = static_cast<quint32>(c + 1);
                unico[s.parte][s.pos] = copias[huecos[r] - 1];
            }
        }
    });
    return unico;
}

} // namespace

ListaEntradas::ListaEntradas(ListaTipos& tipos, QObject* parent)
    : QAbstractTableModel(parent), tipos_(tipos), porNombre_(std::make_unique<IndiceNombres>()) {
#ifdef __GLIBC__
    // A list's big blocks (rows, file bytes, the index's tables, a load's work) must go back to the
    // system whole when a reload lets them go. glibc would raise its mapping threshold each time
    // such a block is freed, and the next load's blocks of up to 32 MiB would then stay in its heap
    // once freed: a fixed threshold keeps every one of them a mapping of its own.
    static const bool umbralFijo = mallopt(M_MMAP_THRESHOLD, UmbralDeBloqueAparte) != 0;
    Q_UNUSED(umbralFijo);
#endif
}

ListaEntradas::~ListaEntradas() = default;

// Collation without hyphens and apostrophes, then with them, then the bytes, then the name: a total
// order, so equal keys still sort the same way every time and a save is reproducible. The first
// eight bytes of the first stage's sort key settle most comparisons; the rest compare the keys'
// texts under the collator, so no sort key is built whole.
bool ListaEntradas::Antes(const Fila& a, const Fila& b, const Colacion& colacion) {
    if (a.prefijo != b.prefijo)
        return a.prefijo < b.prefijo;
    return Desempate(a, b, colacion);
}

// Rows whose first eight bytes of sort key are equal.
bool ListaEntradas::Desempate(const Fila& a, const Fila& b, const Colacion& colacion) {
    // A record repeated in the file: nothing to build.
    if (a.tipo == b.tipo && a.modo == b.modo && a.Nombre() == b.Nombre() && a.Ip() == b.Ip())
        return false;
    // One pair of buffers per thread: a big load compares a million rows.
    thread_local QByteArray claveA;
    thread_local QByteArray claveB;
    ConstruirClaveEn(a.modo, a.Nombre(), a.Ip(), *a.tipo, claveA);
    ConstruirClaveEn(b.modo, b.Nombre(), b.Ip(), *b.tipo, claveB);
    return PorClaves(a, claveA, b, claveB, colacion);
}

bool ListaEntradas::PorClaves(const Fila& a, const QByteArray& claveA, const Fila& b, const QByteArray& claveB,
                              const Colacion& colacion) {
    // The same key twice (a name listed twice, say) is equal under the collator too.
    if (claveA == claveB)
        return a.Nombre() < b.Nombre();
    if (const int c = colacion.CompararOrden(claveA, claveB); c != 0)
        return c < 0;
    if (const int c = colacion.Comparar(claveA, claveB); c != 0)
        return c < 0;
    return claveA < claveB;
}

void ListaEntradas::LlenarFila(Fila& f, Orden modo, QByteArrayView nombre, quint8 salto, QByteArrayView ip,
                               const QByteArray* tipo, const Colacion& colacion, quint64* siguientes) {
    f.nombre = nombre.data();
    f.largoNombre = static_cast<quint32>(nombre.size());
    f.salto = salto;
    f.largoIp = static_cast<quint32>(ip.size());
    f.tipo = tipo;
    f.modo = modo;
    f.sustituida = false;
    // One buffer per thread for the key: a big load builds a million of them.
    thread_local QByteArray clave;
    ConstruirClaveEn(modo, nombre, ip, *tipo, clave);
    if (siguientes == nullptr) {
        f.prefijo = colacion.PrefijoOrden(clave);
    } else {
        quint64 palabras[1 + PalabrasDeCarga] = {};
        colacion.PrefijoOrden(clave, palabras, std::size(palabras));
        f.prefijo = palabras[0];
        std::copy(palabras + 1, std::end(palabras), siguientes);
    }
    f.hash = HashDe(nombre);
}

namespace {

// A row with the first bytes of its sort key beside it, so sorting and merging seldom look at the
// row: eight bytes hold only a few characters' weights, and names sharing their first characters
// would leave most comparisons to the collator.
struct Par {
    quint64 prefijo;
    std::array<quint64, PalabrasDeCarga> siguientes;
    void* fila;
};

bool MismasPalabras(const Par& a, const Par& b) {
    return a.prefijo == b.prefijo && a.siguientes == b.siguientes;
}

// The order of the words, and for equal words the rows' places, which is no order of the list's
// but makes every row distinct: a merge then cuts its runs evenly however many rows tie.
bool PorPalabras(const Par& a, const Par& b) {
    if (a.prefijo != b.prefijo)
        return a.prefijo < b.prefijo;
    for (size_t w = 0; w < PalabrasDeCarga; ++w)
        if (a.siguientes[w] != b.siguientes[w])
            return a.siguientes[w] < b.siguientes[w];
    return std::less<const void*>()(a.fila, b.fila);
}

// Words ending in a zero byte reach past the end of the key: ICU's keys hold no zero byte of their own.
bool ClaveAcabada(const Par& p) {
    return (p.siguientes.back() & 0xFF) == 0;
}

// Sorts [primero, ultimo) in parts on the workers, then merges the parts pairwise, in parallel too.
template <typename Menor>
void OrdenarEnPartes(std::vector<Par>::iterator primero, std::vector<Par>::iterator ultimo, Menor menor) {
    const auto n = static_cast<size_t>(ultimo - primero);
    std::array<std::ptrdiff_t, MaxPartes + 1> cortes;
    cortes.fill(static_cast<std::ptrdiff_t>(n));
    const size_t partes = EnParalelo(n, FilasPorHilo, [&](size_t h, size_t desde, size_t hasta) {
        std::sort(primero + static_cast<std::ptrdiff_t>(desde), primero + static_cast<std::ptrdiff_t>(hasta), menor);
        cortes[h] = static_cast<std::ptrdiff_t>(desde);
    });
    std::sort(cortes.begin(), cortes.begin() + static_cast<std::ptrdiff_t>(partes));
    for (size_t paso = 1; paso < partes; paso *= 2)
        EnParalelo((partes + 2 * paso - 1) / (2 * paso), 1, [&](size_t, size_t desde, size_t hasta) {
            for (size_t p = desde; p < hasta; ++p) {
                const size_t a = p * 2 * paso;
                const size_t medio = a + paso;
                if (medio < partes)
                    std::inplace_merge(primero + cortes[a], primero + cortes[medio],
                                       primero + cortes[std::min(a + 2 * paso, partes)], menor);
            }
        });
}

// Rows sorted by their words alone are put in the whole order: each group of rows with equal words
// is sorted by the next bytes of their sort keys, and so on while the keys go on, so names sharing
// long beginnings are told apart by their keys' bytes and not each time by the collator. Rows whose
// keys are equal to the end are left to the whole comparison. palabrasEn(h)(par, desde) puts the
// bytes of the row's key from `desde` on into the par's words; menorEn(h) is the whole comparison.
template <typename PalabrasEn, typename MenorEn>
void OrdenarEmpates(std::vector<Par>& pares, PalabrasEn palabrasEn, MenorEn menorEn) {
    struct Grupo {
        size_t desde, hasta;
        // Ordered by the whole comparison: the keys ended within the words, or the group is so
        // small that comparing its rows costs less than their keys' next bytes.
        bool porComparacion;
    };
    std::array<std::vector<Grupo>, MaxPartes> porParte;
    // The runs of equal words that start in [desde, hasta) and end by `fin`, for the next round.
    const auto apartar = [&](size_t h, size_t desde, size_t hasta, size_t fin) {
        for (size_t i = desde; i < hasta;) {
            size_t j = i + 1;
            while (j < fin && MismasPalabras(pares[i], pares[j]))
                ++j;
            if (j - i > 1)
                porParte[h].push_back({i, j, j - i <= PocasParaOtraRonda || ClaveAcabada(pares[i])});
            i = j;
        }
    };
    // A run belongs to the part its first row falls in.
    EnParalelo(pares.size(), FilasPorHilo, [&](size_t h, size_t desde, size_t hasta) {
        size_t i = desde;
        while (i > 0 && i < hasta && MismasPalabras(pares[i - 1], pares[i]))
            ++i;
        apartar(h, i, hasta, pares.size());
    });
    constexpr size_t BytesPorPar = sizeof(Par::prefijo) + sizeof(Par::siguientes); // of key, in its words
    // Rows in the groups before each: the groups' rows are shared out evenly.
    const auto filasAntes = [](const std::vector<Grupo>& grupos) {
        std::vector<size_t> antes(grupos.size() + 1, 0);
        for (size_t g = 0; g < grupos.size(); ++g)
            antes[g + 1] = antes[g] + (grupos[g].hasta - grupos[g].desde);
        return antes;
    };
    std::vector<Grupo> conPalabras; // ordered by their next words
    std::vector<Grupo> enUnaParte;  // sorted in one part each
    std::vector<Grupo> grandes;     // by words, sorted on every worker
    for (size_t leidos = BytesPorPar;; leidos += BytesPorPar) {
        conPalabras.clear();
        enUnaParte.clear();
        grandes.clear();
        for (std::vector<Grupo>& deParte : porParte) {
            for (const Grupo& g : deParte) {
                if (!g.porComparacion)
                    conPalabras.push_back(g);
                (!g.porComparacion && g.hasta - g.desde >= 2 * FilasPorHilo ? grandes : enUnaParte).push_back(g);
            }
            deParte.clear();
        }
        if (enUnaParte.empty() && grandes.empty())
            return;
        const std::vector<size_t> antes = filasAntes(conPalabras);
        EnParalelo(antes.back(), EmpatadasPorHilo, [&](size_t h, size_t desde, size_t hasta) {
            const auto palabras = palabrasEn(h);
            size_t g = static_cast<size_t>(std::upper_bound(antes.begin(), antes.end(), desde) - antes.begin()) - 1;
            for (size_t e = desde; e < hasta; ++e) {
                while (antes[g + 1] <= e)
                    ++g;
                palabras(pares[conPalabras[g].desde + (e - antes[g])], leidos);
            }
        });
        const std::vector<size_t> antesEnUna = filasAntes(enUnaParte);
        EnParalelo(antesEnUna.back(), EmpatadasPorHilo, [&](size_t h, size_t desde, size_t hasta) {
            for (size_t g = static_cast<size_t>(std::lower_bound(antesEnUna.begin(), antesEnUna.end(), desde) -
                                                antesEnUna.begin());
                 g < enUnaParte.size() && antesEnUna[g] < hasta; ++g) {
                const Grupo& grupo = enUnaParte[g];
                const auto primero = pares.begin() + static_cast<std::ptrdiff_t>(grupo.desde);
                const auto ultimo = pares.begin() + static_cast<std::ptrdiff_t>(grupo.hasta);
                if (grupo.porComparacion) {
                    std::sort(primero, ultimo, menorEn(h));
                } else {
                    std::sort(primero, ultimo, PorPalabras);
                    apartar(h, grupo.desde, grupo.hasta, grupo.hasta);
                }
            }
        });
        for (const Grupo& grupo : grandes) {
            OrdenarEnPartes(pares.begin() + static_cast<std::ptrdiff_t>(grupo.desde),
                            pares.begin() + static_cast<std::ptrdiff_t>(grupo.hasta), PorPalabras);
            apartar(0, grupo.desde, grupo.hasta, grupo.hasta);
        }
    }
}

// Bytes from a name's end to its address's start; -1 when the address does not follow within reach.
int SaltoHastaIp(const RegistroVista& r) {
    if (r.ip.isEmpty())
        return 0;
    const std::ptrdiff_t d = r.ip.data() - (r.nombre.data() + r.nombre.size());
    return d >= 0 && d <= 255 ? static_cast<int>(d) : -1;
}

// Records given one by one, shared out among the threads as a text's parts are.
class RegistrosDeVector {
public:
    explicit RegistrosDeVector(const std::vector<RegistroVista>& registros)
        : registros_(registros), partes_(PartesParalelas(registros.size(), FilasPorHilo)) {}
    size_t Cuenta() const { return registros_.size(); }
    size_t Partes() const { return partes_; }
    size_t PrimeroDe(size_t parte) const { return registros_.size() * parte / partes_; }

    class Recorrido {
    public:
        Recorrido(const RegistroVista* p, const RegistroVista* fin) : p_(p), fin_(fin) {}
        bool Siguiente(RegistroVista& r) {
            if (p_ == fin_)
                return false;
            r = *p_++;
            return true;
        }

    private:
        const RegistroVista* p_;
        const RegistroVista* fin_;
    };
    Recorrido Recorrer(size_t parte) const {
        return {registros_.data() + PrimeroDe(parte), registros_.data() + PrimeroDe(parte + 1)};
    }

private:
    const std::vector<RegistroVista>& registros_;
    const size_t partes_;
};

} // namespace

// A big load shares the rows out among the cores: each thread builds and checks its share, sorts it
// when it is out of order, and the shares are merged, in parallel too. A share found in order needs
// no pairs: a file the program saved is loaded without any.
template <typename Registros>
void ListaEntradas::NuevasFilas(const Registros& registros, const Colacion& colacionPropia, ListaPreparada& lista) {
    const size_t n = registros.Cuenta();
    lista.bloques.emplace_back(new Fila[n]);
    Fila* const filas = lista.bloques.back().get();
    const size_t partes = registros.Partes();
    // A collator for each thread, the merge's and the tied rows' too (those are shared out more
    // finely): ICU's are not to be shared.
    std::vector<std::unique_ptr<Colacion>> copias(partes > 1 || PartesParalelas(n, EmpatadasPorHilo) > 1
                                                      ? PartesParalelas(std::numeric_limits<size_t>::max(), 1)
                                                      : 1);
    for (size_t h = 1; h < copias.size(); ++h)
        copias[h] = colacionPropia.Clonar();
    std::vector<std::vector<QByteArray>> tipos(partes);
    std::vector<std::vector<size_t>> hashes(partes);
    const auto menorEn = [&](size_t h) {
        const Colacion* colacion = h == 0 ? &colacionPropia : copias[h].get();
        return [colacion](const Par& a, const Par& b) {
            if (!MismasPalabras(a, b))
                return PorPalabras(a, b);
            return Desempate(*static_cast<const Fila*>(a.fila), *static_cast<const Fila*>(b.fila), *colacion);
        };
    };
    // The pairs of the whole load, made when the first share out of order needs its own.
    std::vector<Par> pares;
    std::once_flag conPares;
    const auto paresHechos = [&] {
        std::call_once(conPares, [&] { pares.resize(n); });
        return pares.data();
    };
    // A row's pair again, its key rebuilt: for a share in order that must be sorted or merged after all.
    const auto parDe = [&lista](Fila& f, const Colacion& colacion) {
        Par p;
        LlenarFila(f, lista.modo, f.Nombre(), f.salto, f.Ip(), f.tipo, colacion, p.siguientes.data());
        p.prefijo = f.prefijo;
        p.fila = &f;
        return p;
    };
    std::vector<std::pair<size_t, size_t>> tramos(partes); // each part's records
    std::vector<char> ordenada(partes, 1);                 // its rows in file order are its list order;
                                                           // otherwise sorted by their words alone
    std::vector<std::pair<Par, Par>> extremos(partes);     // its first and its last, once sorted
    EnParalelo(partes, 1, [&](size_t, size_t desdeParte, size_t hastaParte) {
        for (size_t h = desdeParte; h < hastaParte; ++h) {
            const Colacion& colacion = h == 0 ? colacionPropia : *copias[h];
            const auto menor = menorEn(h);
            const size_t desde = registros.PrimeroDe(h);
            const size_t hasta = registros.PrimeroDe(h + 1);
            tramos[h] = {desde, hasta};
            TiposDeParte tiposDeParte(tipos[h], hashes[h], hasta - desde);
            auto recorrido = registros.Recorrer(h);
            RegistroVista r;
            Par* enPares = nullptr;
            Par anterior{};
            for (size_t i = desde; recorrido.Siguiente(r); ++i) {
                Par p;
                LlenarFila(filas[i], lista.modo, r.nombre, static_cast<quint8>(SaltoHastaIp(r)), r.ip,
                           tiposDeParte.Tipo(r.tipo), colacion, p.siguientes.data());
                p.prefijo = filas[i].prefijo;
                p.fila = &filas[i];
                if (enPares == nullptr) {
                    if (i == desde)
                        extremos[h].first = p;
                    // A file the program saved is in list order already: one look at each neighbouring
                    // pair finds that, and the first pair out of order sends the share to be sorted.
                    if (i == desde || !menor(p, anterior)) {
                        anterior = p;
                        continue;
                    }
                    enPares = paresHechos();
                    for (size_t j = desde; j < i; ++j)
                        enPares[j] = parDe(filas[j], colacion);
                }
                enPares[i] = p;
            }
            if (enPares != nullptr) {
                ordenada[h] = 0;
                std::sort(enPares + desde, enPares + hasta, PorPalabras);
                extremos[h] = {enPares[desde], enPares[hasta - 1]};
            } else {
                extremos[h].second = anterior;
            }
        }
    });
    // One copy of each type for the whole load, the first part's, made into one store in the order
    // first met. The type list knows a type it holds by its bytes' address, and a type costs its
    // text once, however many parts met it.
    std::vector<std::vector<SitioTipo>> unico;
    if (partes > 1) {
        unico = UnaCopiaPorTexto(tipos, hashes);
    } else {
        unico.resize(1);
        for (quint32 k = 0; k < tipos[0].size(); ++k)
            unico[0].push_back({0, k});
    }
    const auto propia = [&unico](size_t h, size_t k) {
        return unico[h][k] == SitioTipo{static_cast<quint32>(h), static_cast<quint32>(k)};
    };
    // Each part's kept types' places in the store.
    std::vector<std::vector<quint32>> enAlmacen(partes);
    std::vector<size_t> antes(partes + 1, 0);
    EnParalelo(partes, 1, [&](size_t, size_t desde, size_t hasta) {
        for (size_t h = desde; h < hasta; ++h) {
            enAlmacen[h].resize(unico[h].size());
            quint32 propios = 0;
            for (size_t k = 0; k < unico[h].size(); ++k)
                if (propia(h, k))
                    enAlmacen[h][k] = propios++;
            antes[h + 1] = propios;
        }
    });
    for (size_t h = 0; h < partes; ++h)
        antes[h + 1] += antes[h];
    auto almacen = std::make_unique<std::deque<QByteArray>>(antes[partes]);
    EnParalelo(partes, 1, [&](size_t, size_t desde, size_t hasta) {
        for (size_t h = desde; h < hasta; ++h) {
            const std::vector<QByteArray>& vistas = tipos[h];
            std::vector<const QByteArray*> destinos(vistas.size());
            for (size_t k = 0; k < vistas.size(); ++k) {
                const SitioTipo& s = unico[h][k];
                QByteArray& destino = (*almacen)[antes[s.parte] + enAlmacen[s.parte][s.pos]];
                if (propia(h, k))
                    destino = QByteArray(vistas[k].constData(), vistas[k].size());
                destinos[k] = &destino;
            }
            for (size_t i = tramos[h].first; i < tramos[h].second; ++i)
                filas[i].tipo = destinos[static_cast<size_t>(filas[i].tipo - vistas.data())];
        }
    });
    tipos.clear();
    for (const QByteArray& t : *almacen)
        lista.tiposEnOrden.push_back(&t);
    lista.tipos.push_back(std::move(almacen));
    // Shares in order among themselves too need no merge: each one's last row is its greatest. Shares
    // sorted by their words alone are merged so and put in the whole order afterwards, with every
    // row's pair: those of the shares in order are made then.
    bool empates = std::find(ordenada.begin(), ordenada.end(), 0) != ordenada.end();
    std::vector<size_t> cortes{0};
    {
        const auto menor = menorEn(0);
        const Par* ultimo = nullptr;
        for (size_t h = 0; h < partes; ++h)
            if (tramos[h].first < tramos[h].second) {
                empates = empates || (ultimo != nullptr && menor(extremos[h].first, *ultimo));
                ultimo = &extremos[h].second;
                cortes.push_back(tramos[h].second);
            }
    }
    if (empates) {
        Par* const todos = paresHechos();
        EnParalelo(partes, 1, [&](size_t, size_t desde, size_t hasta) {
            for (size_t h = desde; h < hasta; ++h)
                if (ordenada[h])
                    for (size_t i = tramos[h].first; i < tramos[h].second; ++i)
                        todos[i] = parDe(filas[i], h == 0 ? colacionPropia : *copias[h]);
        });
        for (size_t k = 1; k + 1 < cortes.size(); ++k)
            if (PorPalabras(pares[cortes[k]], pares[cortes[k] - 1])) {
                MezclarTramos(pares, cortes,
                              [](size_t) { return [](const Par& a, const Par& b) { return PorPalabras(a, b); }; });
                break;
            }
        const auto palabrasEn = [&](size_t h) {
            const Colacion* colacion = h == 0 ? &colacionPropia : copias[h].get();
            return [colacion](Par& p, size_t desde) {
                const Fila& f = *static_cast<const Fila*>(p.fila);
                thread_local QByteArray clave;
                ConstruirClaveEn(f.modo, f.Nombre(), f.Ip(), *f.tipo, clave);
                quint64 palabras[1 + PalabrasDeCarga];
                colacion->PrefijoOrden(clave, palabras, std::size(palabras), desde);
                p.prefijo = palabras[0];
                std::copy(palabras + 1, std::end(palabras), p.siguientes.begin());
            };
        };
        OrdenarEmpates(pares, palabrasEn, menorEn);
    }
    lista.filas.resize(n);
    lista.porRegistro.resize(n);
    EnParalelo(partes, 1, [&](size_t, size_t desde, size_t hasta) {
        for (size_t h = desde; h < hasta; ++h)
            for (size_t i = tramos[h].first; i < tramos[h].second; ++i) {
                lista.filas[i] = empates ? static_cast<Fila*>(pares[i].fila) : filas + i;
                lista.porRegistro[i] = filas + i;
            }
    });
}

// A scan reads the rows in list order: rows and texts sorted out of file order are laid out again in
// list order, and the file's bytes let go. Rows already in order keep their place, and their texts
// are packed at the front of their own bytes where they may be written, the rest given back.
void ListaEntradas::ColocarEnOrden(ListaPreparada& lista, bool compactar) {
    std::vector<Fila*>& nuevas = lista.filas;
    const size_t n = nuevas.size();
    Fila* const viejo = lista.bloques.back().get();
    bool enSuSitio = true;
    for (size_t i = 0; i < n && enSuSitio; ++i)
        enSuSitio = nuevas[i] == viejo + i;
    if (enSuSitio) {
        if (compactar)
            Compactar(lista);
        return;
    }
    const size_t partes = PartesParalelas(n, FilasPorHilo);
    std::vector<size_t> inicio(partes + 1, 0);
    EnParalelo(n, FilasPorHilo, [&](size_t h, size_t desde, size_t hasta) {
        size_t largo = 0;
        for (size_t i = desde; i < hasta; ++i)
            largo += nuevas[i]->largoNombre + nuevas[i]->largoIp;
        inicio[h + 1] = largo;
    });
    for (size_t h = 0; h < partes; ++h)
        inicio[h + 1] += inicio[h];
    // The texts first, each row then pointing to its copy: the file's bytes go before the rows are
    // laid out anew, so the two never stand beside both blocks of rows.
    QByteArray textos(static_cast<qsizetype>(inicio[partes]), Qt::Uninitialized);
    EnParalelo(n, FilasPorHilo, [&](size_t h, size_t desde, size_t hasta) {
        char* p = textos.data() + inicio[h];
        for (size_t i = desde; i < hasta; ++i) {
            Fila& f = *nuevas[i];
            if (f.largoNombre > 0)
                std::memcpy(p, f.nombre, f.largoNombre);
            if (f.largoIp > 0)
                std::memcpy(p + f.largoNombre, f.Ip().data(), f.largoIp);
            f.nombre = p;
            f.salto = 0;
            p += f.largoNombre + f.largoIp;
        }
    });
    // The file's bytes held nothing else. (A QByteArray moved into another takes that one's bytes.)
    lista.textos.back().swap(textos);
    textos.clear();
    std::unique_ptr<Fila[]> bloque(new Fila[n]);
    std::vector<quint32> posicion(n); // by record
    EnParalelo(n, FilasPorHilo, [&](size_t, size_t desde, size_t hasta) {
        for (size_t i = desde; i < hasta; ++i) {
            bloque[i] = *nuevas[i];
            posicion[static_cast<size_t>(nuevas[i] - viejo)] = static_cast<quint32>(i);
            nuevas[i] = &bloque[i];
        }
    });
    lista.bloques.back() = std::move(bloque); // nor did the old rows
    for (size_t r = 0; r < n; ++r)
        lista.porRegistro[r] = &lista.bloques.back()[posicion[r]];
}

// The names and addresses of rows lying in record order in their bytes, packed at the front of
// those bytes without the line ends and types between them; the rest of the bytes given back.
void ListaEntradas::Compactar(ListaPreparada& lista) {
    QByteArray& bytes = lista.textos.back();
    Fila* const filas = lista.bloques.back().get();
    const size_t n = lista.porRegistro.size();
    char* const base = bytes.data(); // nothing else holds them: no copy
    // Each share first packs its rows' texts at the front of its own stretch of the bytes, which no
    // other share reads or writes.
    const size_t partes = PartesParalelas(n, FilasPorHilo);
    std::vector<size_t> desdeByte(partes);
    std::vector<size_t> largo(partes);
    EnParalelo(n, FilasPorHilo, [&](size_t h, size_t desde, size_t hasta) {
        char* const inicio = base + (filas[desde].nombre - base);
        char* p = inicio;
        for (size_t i = desde; i < hasta; ++i) {
            Fila& f = filas[i];
            const char* const ip = f.Ip().data();
            if (f.largoNombre > 0)
                std::memmove(p, f.nombre, f.largoNombre);
            if (f.largoIp > 0)
                std::memmove(p + f.largoNombre, ip, f.largoIp);
            f.nombre = p;
            f.salto = 0;
            p += f.largoNombre + f.largoIp;
        }
        desdeByte[h] = static_cast<size_t>(inicio - base);
        largo[h] = static_cast<size_t>(p - inicio);
    });
    // Then the stretches close up, in order: each lands on bytes packed already or left behind.
    std::vector<size_t> atras(partes);
    size_t fin = 0;
    for (size_t h = 0; h < partes; ++h) {
        if (largo[h] > 0 && desdeByte[h] != fin)
            std::memmove(base + fin, base + desdeByte[h], largo[h]);
        atras[h] = desdeByte[h] - fin;
        fin += largo[h];
    }
    bytes.resize(static_cast<qsizetype>(fin));
    bytes.squeeze(); // a big block shrinks where it lies: its tail pages go back
    // The rows follow their texts, and the block, should it have moved (as numbers: the old
    // address may be gone).
    const char* const nueva = bytes.constData();
    const auto vieja = reinterpret_cast<std::uintptr_t>(base);
    EnParalelo(n, FilasPorHilo, [&](size_t h, size_t desde, size_t hasta) {
        for (size_t i = desde; i < hasta; ++i)
            filas[i].nombre = nueva + (reinterpret_cast<std::uintptr_t>(filas[i].nombre) - vieja - atras[h]);
    });
}

int ListaEntradas::PosicionDeFila(const Fila& f) const {
    const auto it = std::lower_bound(filas_.begin(), filas_.end(), &f,
                                     [this](const Fila* a, const Fila* b) { return Antes(*a, *b); });
    return static_cast<int>(it - filas_.begin());
}

// By value: a caller may pass the texts of the very entry this replaces.
void ListaEntradas::InsertarEntrada(QByteArray nombre, QByteArray ip, QByteArray tipo) {
    if (const Fila* anterior = porNombre_->Buscar(nombre, HashDe(nombre))) {
        const int pos = PosicionDeFila(*anterior);
        Q_ASSERT(filas_[static_cast<size_t>(pos)] == anterior);
        Eliminar(pos);
    }

    if (libresEnBloque_ == 0) {
        bloques_.emplace_back(new Fila[FilasPorBloqueSuelto]);
        libresEnBloque_ = FilasPorBloqueSuelto;
    }
    Fila* const f = bloques_.back().get() + (FilasPorBloqueSuelto - libresEnBloque_--);
    textos_.push_back(nombre + ip);
    if (tiposGuardados_.empty())
        tiposGuardados_.push_back(std::make_unique<std::deque<QByteArray>>());
    std::deque<QByteArray>& sueltos = *tiposGuardados_.front();
    sueltos.push_back(tipo);
    const QByteArray& texto = textos_.back();
    LlenarFila(*f, modoOrden_, QByteArrayView(texto.constData(), nombre.size()), 0,
               QByteArrayView(texto.constData() + nombre.size(), ip.size()), &sueltos.back(), colacion_);
    const auto sitio = std::upper_bound(filas_.begin(), filas_.end(), f,
                                        [this](const Fila* a, const Fila* b) { return Antes(*a, *b); });
    const int pos = static_cast<int>(sitio - filas_.begin());
    beginInsertRows(QModelIndex(), pos, pos);
    filas_.insert(sitio, f);
    porNombre_->Poner(f);
    endInsertRows();

    emit EntradaInsertada(Cuenta());
    tipos_.AnadirTipo(tipo);
}

void ListaEntradas::InsertarVarias(std::vector<Entrada> entradas) {
    if (entradas.empty())
        return;
    QByteArray bytes;
    std::vector<RegistroVista> registros;
    Juntar(entradas, bytes, registros);
    std::vector<Entrada>().swap(entradas);
    InsertarVarias(std::move(bytes), std::move(registros));
}

// The texts laid out one record after another, as in a file without line ends.
void ListaEntradas::Juntar(const std::vector<Entrada>& entradas, QByteArray& bytes,
                           std::vector<RegistroVista>& registros) {
    size_t largo = 0;
    for (const Entrada& e : entradas)
        largo += static_cast<size_t>(e.nombre.size() + e.ip.size() + e.tipo.size());
    bytes = QByteArray(static_cast<qsizetype>(largo), Qt::Uninitialized);
    registros.assign(entradas.size(), {});
    char* p = bytes.data();
    const auto poner = [&p](const QByteArray& texto) {
        if (!texto.isEmpty())
            std::memcpy(p, texto.constData(), static_cast<size_t>(texto.size()));
        const QByteArrayView v(p, texto.size());
        p += texto.size();
        return v;
    };
    for (size_t i = 0; i < entradas.size(); ++i) {
        registros[i].nombre = poner(entradas[i].nombre);
        registros[i].ip = poner(entradas[i].ip);
        registros[i].tipo = poner(entradas[i].tipo);
    }
}

void ListaEntradas::InsertarVarias(QByteArray bytes, std::vector<RegistroVista> registros) {
    if (registros.empty())
        return;
    // The type list's folds are shared no longer than the preparing.
    std::unique_ptr<ListaPreparada> nueva =
        Preparar(std::move(bytes), std::move(registros), colacion_, tipos_.BaseParaCargar());
    Incorporar(std::move(nueva));
}

void ListaEntradas::InsertarVarias(RegistrosDeTexto registros) {
    if (registros.Cuenta() == 0)
        return;
    // The type list's folds are shared no longer than the preparing.
    std::unique_ptr<ListaPreparada> nueva = Preparar(std::move(registros), colacion_, tipos_.BaseParaCargar());
    Incorporar(std::move(nueva));
}

std::unique_ptr<ListaPreparada> ListaEntradas::Preparar(QByteArray bytes, std::vector<RegistroVista> registros,
                                                        const Colacion& colacion, const BaseDeTipos& baseTipos) const {
    auto lista = std::make_unique<ListaPreparada>();
    lista->modo = modoOrden_;
    if (registros.empty())
        return lista;
    // Records not within bytes of their own, or with an address away from its name, are copied
    // first.
    const bool propios = bytes.isEmpty() || bytes.data_ptr().d_ptr() != nullptr;
    const char* const inicio = bytes.constData();
    const char* const fin = inicio + bytes.size();
    const auto dentro = [&](QByteArrayView v) {
        return v.isEmpty() || (v.data() >= inicio && v.data() + v.size() <= fin);
    };
    for (const RegistroVista& r : registros)
        if (!propios || !dentro(r.nombre) || !dentro(r.ip) || !dentro(r.tipo) || SaltoHastaIp(r) < 0) {
            std::vector<Entrada> copias(registros.size());
            for (size_t i = 0; i < registros.size(); ++i)
                copias[i] = {registros[i].nombre.toByteArray(), registros[i].ip.toByteArray(),
                             registros[i].tipo.toByteArray()};
            Juntar(copias, bytes, registros);
            break;
        }
    lista->textos.push_back(std::move(bytes));
    NuevasFilas(RegistrosDeVector(registros), colacion, *lista);
    Encargo tipos = PrepararTipos(*lista, baseTipos);
    std::vector<RegistroVista>().swap(registros); // its room goes before the index needs more
    ColocarEnOrden(*lista, false);
    Indexar(*lista);
    tipos.Esperar();
    return lista;
}

std::unique_ptr<ListaPreparada> ListaEntradas::Preparar(RegistrosDeTexto registros, const Colacion& colacion,
                                                        const BaseDeTipos& baseTipos, std::optional<Orden> modo) const {
    auto lista = std::make_unique<ListaPreparada>();
    lista->modo = modo.value_or(modoOrden_);
    if (registros.Cuenta() == 0)
        return lista;
    NuevasFilas(registros, colacion, *lista);
    Encargo tipos = PrepararTipos(*lista, baseTipos);
    // The rows lie in the text in record order: bytes that nothing else holds may be packed.
    lista->textos.push_back(registros.TomarBytes());
    ColocarEnOrden(*lista, lista->textos.back().isDetached());
    Indexar(*lista);
    tipos.Esperar();
    return lista;
}

// The load's types are told apart and sorted meanwhile, on threads of their own.
Encargo ListaEntradas::PrepararTipos(ListaPreparada& lista, const BaseDeTipos& baseTipos) {
    const auto prepararTipos = [&lista, &baseTipos] {
        lista.tiposOrdenados = ListaTipos::Preparar(lista.tiposEnOrden, baseTipos);
    };
    if (lista.tiposEnOrden.size() >= TiposParaPrepararAparte)
        return Encargo(prepararTipos);
    prepararTipos();
    return {};
}

// In record order, each row takes over its name: a later record of a name is replaced, as one
// insertion after another would leave it. Each thread fills tables of its own.
void ListaEntradas::Indexar(ListaPreparada& lista) {
    const std::vector<Fila*>& enOrden = lista.porRegistro;
    std::vector<unsigned char> tablas(enOrden.size());
    std::array<size_t, IndiceNombres::NumTablas> porTabla{};
    for (size_t i = 0; i < enOrden.size(); ++i) {
        tablas[i] = static_cast<unsigned char>(IndiceNombres::TablaDe(enOrden[i]->hash));
        ++porTabla[tablas[i]];
    }
    for (size_t t = 0; t < IndiceNombres::NumTablas; ++t)
        lista.indice.Reservar(t, porTabla[t]);
    // The records by table, in record order within each: a thread walks its own tables' alone.
    std::array<size_t, IndiceNombres::NumTablas + 1> desdeTabla{};
    for (size_t t = 0; t < IndiceNombres::NumTablas; ++t)
        desdeTabla[t + 1] = desdeTabla[t] + porTabla[t];
    std::vector<Fila*> porTablas(enOrden.size());
    {
        std::array<size_t, IndiceNombres::NumTablas> siguiente{};
        std::copy(desdeTabla.begin(), desdeTabla.end() - 1, siguiente.begin());
        for (size_t i = 0; i < enOrden.size(); ++i)
            porTablas[siguiente[tablas[i]]++] = enOrden[i];
    }
    std::array<bool, IndiceNombres::NumTablas> sustituidas{};
    EnParalelo(IndiceNombres::NumTablas, enOrden.size() < FilasParaIndexarEnParalelo ? IndiceNombres::NumTablas : 1,
               [&](size_t, size_t desde, size_t hasta) {
                   for (size_t t = desde; t < hasta; ++t)
                       for (size_t k = desdeTabla[t]; k < desdeTabla[t + 1]; ++k)
                           if (Fila* anterior = lista.indice.Poner(porTablas[k])) {
                               anterior->sustituida = true;
                               sustituidas[t] = true;
                           }
               });
    if (std::find(sustituidas.begin(), sustituidas.end(), true) != sustituidas.end()) {
        const auto fuera = [](const Fila* f) { return f->sustituida; };
        lista.filas.erase(std::remove_if(lista.filas.begin(), lista.filas.end(), fuera), lista.filas.end());
    }
}

void ListaEntradas::Reordenar(Orden modo) {
    const size_t n = filas_.size();
    const size_t partes = PartesParalelas(n, FilasPorHilo);
    std::vector<size_t> inicio(partes + 1, 0);
    EnParalelo(n, FilasPorHilo, [&](size_t h, size_t desde, size_t hasta) {
        size_t largo = 0;
        for (size_t i = desde; i < hasta; ++i)
            largo += filas_[i]->largoNombre + filas_[i]->largoIp + static_cast<size_t>(filas_[i]->tipo->size());
        inicio[h + 1] = largo;
    });
    for (size_t h = 0; h < partes; ++h)
        inicio[h + 1] += inicio[h];
    QByteArray bytes(static_cast<qsizetype>(inicio[partes]), Qt::Uninitialized);
    std::vector<RegistroVista> registros(n);
    EnParalelo(n, FilasPorHilo, [&](size_t h, size_t desde, size_t hasta) {
        char* p = bytes.data() + inicio[h];
        const auto poner = [&p](QByteArrayView texto) {
            if (!texto.isEmpty())
                std::memcpy(p, texto.data(), static_cast<size_t>(texto.size()));
            const QByteArrayView v(p, texto.size());
            p += texto.size();
            return v;
        };
        for (size_t i = desde; i < hasta; ++i) {
            registros[i].nombre = poner(filas_[i]->Nombre());
            registros[i].ip = poner(filas_[i]->Ip());
            registros[i].tipo = poner(*filas_[i]->tipo);
        }
    });
    // The rows are prepared under the new mode; should that fail, the list keeps its rows and its mode.
    const Orden antes = std::exchange(modoOrden_, modo);
    std::unique_ptr<ListaPreparada> nueva;
    try {
        nueva = Preparar(std::move(bytes), std::move(registros), colacion_, tipos_.BaseParaCargar());
    } catch (...) {
        modoOrden_ = antes;
        throw;
    }
    Sustituir(std::move(nueva));
}

bool ListaEntradas::EnOrdenEstricto(const RegistrosDeTexto& registros, std::optional<RegistroVista>& ultimo,
                                    const Colacion& colacion) const {
    const size_t partes = registros.Partes();
    std::vector<std::unique_ptr<Colacion>> copias(partes);
    for (size_t h = 1; h < partes; ++h)
        copias[h] = colacion.Clonar();
    // A record as a row, with the type it points to and its key; it points into itself, so it is
    // never moved. Only neighbours are compared, by the whole comparison: the collator stops at
    // their first difference, and no sort key is built.
    struct Registro {
        QByteArray tipo;
        Fila fila;
        QByteArray clave;
    };
    const auto llenar = [this](Registro& e, const RegistroVista& r) {
        e.tipo = QByteArray::fromRawData(r.tipo.data(), r.tipo.size());
        e.fila.nombre = r.nombre.data();
        e.fila.largoNombre = static_cast<quint32>(r.nombre.size());
        e.fila.salto = static_cast<quint8>(SaltoHastaIp(r));
        e.fila.largoIp = static_cast<quint32>(r.ip.size());
        e.fila.tipo = &e.tipo;
        e.fila.modo = modoOrden_;
        ConstruirClaveEn(e.fila.modo, e.fila.Nombre(), e.fila.Ip(), e.tipo, e.clave);
    };
    const auto menor = [](const Registro& a, const Registro& b, const Colacion& c) {
        return PorClaves(a.fila, a.clave, b.fila, b.clave, c);
    };
    std::vector<RegistroVista> primeros(partes);
    std::vector<RegistroVista> ultimos(partes);
    std::vector<char> enOrden(partes, 1);
    EnParalelo(partes, 1, [&](size_t, size_t desde, size_t hasta) {
        for (size_t h = desde; h < hasta; ++h) {
            const Colacion& c = h == 0 ? colacion : *copias[h];
            Registro dos[2];
            Registro* anterior = &dos[0];
            Registro* actual = &dos[1];
            auto recorrido = registros.Recorrer(h);
            RegistroVista r;
            for (bool primero = true; recorrido.Siguiente(r); primero = false) {
                llenar(*actual, r);
                if (primero) {
                    primeros[h] = r;
                } else if (!menor(*anterior, *actual, c)) {
                    enOrden[h] = 0;
                    return;
                }
                std::swap(anterior, actual);
                ultimos[h] = r;
            }
        }
    });
    if (std::find(enOrden.begin(), enOrden.end(), 0) != enOrden.end())
        return false;
    // Across the parts, and from the record before them.
    Registro previo;
    Registro siguiente;
    bool hayPrevio = ultimo.has_value();
    if (hayPrevio)
        llenar(previo, *ultimo);
    for (size_t h = 0; h < partes; ++h) {
        if (registros.PrimeroDe(h) == registros.PrimeroDe(h + 1))
            continue;
        llenar(siguiente, primeros[h]);
        if (hayPrevio && !menor(previo, siguiente, colacion))
            return false;
        llenar(previo, ultimos[h]);
        hayPrevio = true;
        ultimo = ultimos[h];
    }
    return true;
}

std::unique_ptr<ListaPreparada> ListaEntradas::Sustituir(std::unique_ptr<ListaPreparada> nueva) {
    const bool hayFilas = !nueva->porRegistro.empty();
    beginResetModel();
    // The list's rows and blocks and the new ones change places.
    filas_.swap(nueva->filas);
    std::swap(*porNombre_, nueva->indice);
    textos_.swap(nueva->textos);
    bloques_.swap(nueva->bloques);
    tiposGuardados_.swap(nueva->tipos);
    libresEnBloque_ = 0;
    modoOrden_ = nueva->modo;
    endResetModel();
    if (hayFilas) {
        emit EntradaInsertada(Cuenta());
        // Every record offers its type, the replaced ones too.
        tipos_.AnadirPreparados(nueva->tiposOrdenados);
    }
    return nueva;
}

void ListaEntradas::Incorporar(std::unique_ptr<ListaPreparada> nueva) {
    Q_ASSERT(nueva->modo == modoOrden_);
    beginResetModel();
    libresEnBloque_ = 0;
    if (filas_.empty()) {
        // Nothing is listed: what the list held goes with `nueva`.
        filas_.swap(nueva->filas);
        std::swap(*porNombre_, nueva->indice);
        textos_.swap(nueva->textos);
        bloques_.swap(nueva->bloques);
        tiposGuardados_.swap(nueva->tipos);
    } else {
        // An entry already listed under a name of the new rows is replaced.
        bool haySustituidas = false;
        for (Fila* f : nueva->filas)
            if (Fila* anterior = porNombre_->Poner(f)) {
                anterior->sustituida = true;
                haySustituidas = true;
            }
        if (haySustituidas)
            filas_.erase(std::remove_if(filas_.begin(), filas_.end(), [](const Fila* f) { return f->sustituida; }),
                         filas_.end());
        const size_t medio = filas_.size();
        filas_.insert(filas_.end(), nueva->filas.begin(), nueva->filas.end());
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

    emit EntradaInsertada(Cuenta());
    // Every record offers its type, the replaced ones too.
    tipos_.AnadirPreparados(nueva->tiposOrdenados);
}

Entrada ListaEntradas::EntradaEn(int pos) const {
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
    porNombre_->Quitar(f->Nombre(), f->hash);
    endRemoveRows();
}

const Colacion& ListaEntradas::ColacionDeTipos() const {
    return tipos_.ColacionDeOrden();
}

// The rows and every block their texts lie in go together, each block given back whole.
void ListaEntradas::Vaciar() {
    beginResetModel();
    std::vector<Fila*>().swap(filas_);
    porNombre_->Vaciar();
    bloques_.clear();
    libresEnBloque_ = 0;
    textos_.clear();
    tiposGuardados_.clear();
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
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool ListaEntradas::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= NumColumnas)
        return false;
    cabeceras_[static_cast<size_t>(section)].insert(role, value);
    emit headerDataChanged(orientation, section, section);
    return true;
}
