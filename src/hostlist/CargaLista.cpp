// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/CargaLista.h"

#include "hostlist/Colacion.h"
#include "hostlist/FicheroTexto.h"
#include "hostlist/FilaLista.h"
#include "hostlist/FilasNuevas.h"
#include "hostlist/IndiceNombres.h"
#include "hostlist/ListaPreparada.h"
#include "hostlist/ListaTipos.h"
#include "hostlist/OrdenDeFilas.h"
#include "hostlist/OrdenarPares.h"
#include "hostlist/Paralelo.h"
#include "hostlist/RegistrosDeTexto.h"
#include "hostlist/RegistrosDeVector.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <variant>

using namespace OrdenDeFilas;

namespace {

// Filling the name index costs a look-up a row: fewer rows than this fill it here.
constexpr size_t FilasParaIndexarEnParalelo = 16384;
// Telling a few hundred types apart and sorting them is well under a millisecond: fewer are done
// in line, more beside the rest of the load.
constexpr size_t TiposParaPrepararAparte = 256;

// Records whose texts lie in bytes held with them.
struct Vistas {
    QByteArray bytes;
    std::vector<RegistroVista> registros;
};

// The texts laid out one record after another, as in a file without line ends.
Vistas Juntar(const std::vector<Entrada>& entradas) {
    Vistas v;
    size_t largo = 0;
    for (const Entrada& e : entradas)
        largo += static_cast<size_t>(e.nombre.size() + e.ip.size() + e.tipo.size());
    v.bytes = QByteArray(static_cast<qsizetype>(largo), Qt::Uninitialized);
    v.registros.assign(entradas.size(), {});
    char* p = v.bytes.data();
    const auto poner = [&p](const QByteArray& texto) {
        if (!texto.isEmpty())
            std::memcpy(p, texto.constData(), static_cast<size_t>(texto.size()));
        const QByteArrayView vista(p, texto.size());
        p += texto.size();
        return vista;
    };
    for (size_t i = 0; i < entradas.size(); ++i) {
        v.registros[i].nombre = poner(entradas[i].nombre);
        v.registros[i].ip = poner(entradas[i].ip);
        v.registros[i].tipo = poner(entradas[i].tipo);
    }
    return v;
}

// The load's types are told apart and sorted meanwhile, on threads of their own.
Encargo PrepararTipos(ListaPreparada& lista, const BaseDeTipos& baseTipos) {
    const auto prepararTipos = [&lista, &baseTipos] {
        lista.tiposOrdenados = ListaTipos::Preparar(lista.tiposEnOrden, baseTipos);
    };
    if (lista.tiposEnOrden.size() >= TiposParaPrepararAparte)
        return Encargo(prepararTipos);
    prepararTipos();
    return {};
}

// The names and addresses of rows lying in record order in their bytes, packed at the front of
// those bytes without the line ends and types between them; the rest of the bytes given back.
void Compactar(ListaPreparada& lista) {
    QByteArray& bytes = lista.textos.back();
    FilaLista* const filas = lista.bloques.back().get();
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
            FilaLista& f = filas[i];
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

// A scan reads the rows in list order: rows and texts sorted out of file order are laid out again in
// list order, and the file's bytes let go. Rows already in order keep their place, and their texts
// are packed at the front of their own bytes where they may be written, the rest given back.
void ColocarEnOrden(ListaPreparada& lista, bool compactar) {
    std::vector<FilaLista*>& nuevas = lista.filas;
    const size_t n = nuevas.size();
    FilaLista* const viejo = lista.bloques.back().get();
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
            FilaLista& f = *nuevas[i];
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
    std::unique_ptr<FilaLista[]> bloque(new FilaLista[n]);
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

// In record order, each row takes over its name: a later record of a name is replaced, as one
// insertion after another would leave it. The rows are sorted out by table on several threads, each
// share of the records into places of its own, and each thread then fills tables of its own.
void Indexar(ListaPreparada& lista) {
    const std::vector<FilaLista*>& enOrden = lista.porRegistro;
    const size_t n = enOrden.size();
    using PorTabla = std::array<size_t, IndiceNombres::NumTablas>;
    const size_t partes = PartesParalelas(n, FilasParaIndexarEnParalelo);
    std::vector<PorTabla> cuantas(partes, PorTabla{});
    EnParalelo(n, FilasParaIndexarEnParalelo, [&](size_t h, size_t desde, size_t hasta) {
        for (size_t i = desde; i < hasta; ++i)
            ++cuantas[h][IndiceNombres::TablaDe(enOrden[i]->hash)];
    });
    // The records by table, in record order within each: a thread walks its own tables' alone.
    std::array<size_t, IndiceNombres::NumTablas + 1> desdeTabla{};
    std::vector<PorTabla> siguiente(partes);
    for (size_t t = 0; t < IndiceNombres::NumTablas; ++t) {
        size_t donde = desdeTabla[t];
        for (size_t h = 0; h < partes; ++h) {
            siguiente[h][t] = donde;
            donde += cuantas[h][t];
        }
        desdeTabla[t + 1] = donde;
    }
    std::vector<FilaLista*> porTablas(n);
    EnParalelo(n, FilasParaIndexarEnParalelo, [&](size_t h, size_t desde, size_t hasta) {
        PorTabla& mios = siguiente[h];
        for (size_t i = desde; i < hasta; ++i)
            porTablas[mios[IndiceNombres::TablaDe(enOrden[i]->hash)]++] = enOrden[i];
    });
    std::array<bool, IndiceNombres::NumTablas> sustituidas{};
    EnParalelo(IndiceNombres::NumTablas, n < FilasParaIndexarEnParalelo ? IndiceNombres::NumTablas : 1,
               [&](size_t, size_t desde, size_t hasta) {
                   std::vector<FilaLista*> anteriores;
                   for (size_t t = desde; t < hasta; ++t) {
                       anteriores.clear();
                       lista.indice.PonerVarias(t, porTablas.data() + desdeTabla[t], desdeTabla[t + 1] - desdeTabla[t],
                                                anteriores);
                       for (FilaLista* anterior : anteriores)
                           anterior->sustituida = true;
                       sustituidas[t] = !anteriores.empty();
                   }
               });
    if (std::find(sustituidas.begin(), sustituidas.end(), true) != sustituidas.end()) {
        const auto fuera = [](const FilaLista* f) { return f->sustituida; };
        lista.filas.erase(std::remove_if(lista.filas.begin(), lista.filas.end(), fuera), lista.filas.end());
    }
}

} // namespace

struct CargaLista::Origen::Registros {
    std::variant<RegistrosDeTexto, Vistas> registros;
};

CargaLista::Origen::Origen(LectorTexto& lector)
    : registros_(std::make_unique<Registros>(Registros{RegistrosDeTexto(lector)})) {}

CargaLista::Origen::Origen(RegistrosDeTexto registros)
    : registros_(std::make_unique<Registros>(Registros{std::move(registros)})) {}

CargaLista::Origen::Origen(std::vector<Entrada> entradas)
    : registros_(std::make_unique<Registros>(Registros{Juntar(entradas)})) {}

CargaLista::Origen::Origen(QByteArray bytes, std::vector<RegistroVista> registros)
    : registros_(std::make_unique<Registros>(Registros{Vistas{std::move(bytes), std::move(registros)}})) {}

CargaLista::Origen::~Origen() = default;
CargaLista::Origen::Origen(Origen&&) noexcept = default;
CargaLista::Origen& CargaLista::Origen::operator=(Origen&&) noexcept = default;

CargaLista::CargaLista(const Colacion& colacion, BaseDeTipos baseTipos, Opciones opciones)
    : opciones_(opciones), colacion_(colacion.Clonar()), baseTipos_(std::move(baseTipos)) {}

CargaLista::~CargaLista() = default;
CargaLista::CargaLista(CargaLista&&) noexcept = default;
CargaLista& CargaLista::operator=(CargaLista&&) noexcept = default;

std::unique_ptr<ListaPreparada> CargaLista::Preparar(Origen origen) {
    auto& registros = origen.registros_->registros;
    if (auto* texto = std::get_if<RegistrosDeTexto>(&registros))
        return PrepararTexto(std::move(*texto));
    auto& vistas = std::get<Vistas>(registros);
    return PrepararVistas(std::move(vistas.bytes), std::move(vistas.registros));
}

std::unique_ptr<ListaPreparada> CargaLista::PrepararVistas(QByteArray bytes, std::vector<RegistroVista> registros) {
    auto lista = std::make_unique<ListaPreparada>();
    lista->modo = opciones_.modo;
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
            Vistas juntas = Juntar(copias);
            bytes = std::move(juntas.bytes);
            registros = std::move(juntas.registros);
            break;
        }
    lista->textos.push_back(std::move(bytes));
    Encargo tipos;
    NuevasFilas(RegistrosDeVector(registros), *colacion_, *lista, [&] { tipos = PrepararTipos(*lista, baseTipos_); });
    std::vector<RegistroVista>().swap(registros); // its room goes before the index needs more
    ColocarEnOrden(*lista, false);
    Indexar(*lista);
    tipos.Esperar();
    // The type list copies its folds when it changes them while a load holds them.
    baseTipos_.tenidos.reset();
    return lista;
}

std::unique_ptr<ListaPreparada> CargaLista::PrepararTexto(RegistrosDeTexto registros) {
    auto lista = std::make_unique<ListaPreparada>();
    lista->modo = opciones_.modo;
    if (registros.Cuenta() == 0)
        return lista;
    Encargo tipos;
    NuevasFilas(registros, *colacion_, *lista, [&] { tipos = PrepararTipos(*lista, baseTipos_); });
    // The rows lie in the text in record order: bytes that nothing else holds may be packed.
    lista->textos.push_back(registros.TomarBytes());
    ColocarEnOrden(*lista, lista->textos.back().isDetached());
    Indexar(*lista);
    tipos.Esperar();
    // The type list copies its folds when it changes them while a load holds them.
    baseTipos_.tenidos.reset();
    return lista;
}

bool CargaLista::EnOrdenEstricto(const RegistrosDeTexto& registros, std::optional<RegistroVista>& ultimo) {
    const Colacion& colacion = *colacion_;
    const size_t partes = registros.Partes();
    std::vector<std::unique_ptr<Colacion>> copias(partes);
    for (size_t h = 1; h < partes; ++h)
        copias[h] = colacion.Clonar();
    // A record as a row, with the type it points to and its key; it points into itself, so it is
    // never moved. Only neighbours are compared, by the whole comparison: the collator stops at
    // their first difference, and no sort key is built.
    struct Registro {
        QByteArray tipo;
        FilaLista fila;
        QByteArray clave;
    };
    const auto llenar = [this](Registro& e, const RegistroVista& r) {
        e.tipo = QByteArray::fromRawData(r.tipo.data(), r.tipo.size());
        e.fila.nombre = r.nombre.data();
        e.fila.largoNombre = static_cast<quint32>(r.nombre.size());
        e.fila.salto = static_cast<quint8>(SaltoHastaIp(r));
        e.fila.largoIp = static_cast<quint32>(r.ip.size());
        e.fila.tipo = &e.tipo;
        e.fila.modo = opciones_.modo;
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
