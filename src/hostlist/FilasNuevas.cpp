// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/FilasNuevas.h"

#include "hostlist/Colacion.h"
#include "hostlist/FilaLista.h"
#include "hostlist/ListaPreparada.h"
#include "hostlist/MezclaParalela.h"
#include "hostlist/OrdenDeFilas.h"
#include "hostlist/OrdenarPares.h"
#include "hostlist/Paralelo.h"
#include "hostlist/RegistrosDeTexto.h"
#include "hostlist/RegistrosDeVector.h"
#include "hostlist/TiposDeCarga.h"
#include "hostlist/TiposDeParte.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

using namespace OrdenDeFilas;

namespace {

// A big load shares the rows out among the cores: each thread builds and checks its share, sorts it
// when it is out of order, and the shares are merged, in parallel too. A share found in order needs
// no pairs: a file the program saved is loaded without any.
template <typename Registros> class FilasDeCarga {
public:
    FilasDeCarga(const Registros& registros, const Colacion& colacion, ListaPreparada& lista,
                 const std::function<void()>& conTipos)
        : registros_(registros), colacion_(colacion), lista_(lista), conTipos_(conTipos), n_(registros.Cuenta()),
          partes_(registros.Partes()), tipos_(partes_), hashes_(partes_), tramos_(partes_), ordenada_(partes_, 1),
          extremos_(partes_) {
        lista_.bloques.emplace_back(new FilaLista[n_]);
        filas_ = lista_.bloques.back().get();
        // A collator for each thread, the merge's and the tied rows' too (those are shared out more
        // finely): ICU's are not to be shared.
        copias_.resize(partes_ > 1 || PartesParalelas(n_, EmpatadasPorHilo) > 1
                           ? PartesParalelas(std::numeric_limits<size_t>::max(), 1)
                           : 1);
        for (size_t h = 1; h < copias_.size(); ++h)
            copias_[h] = colacion_.Clonar();
    }

    void Hacer() {
        EnParalelo(partes_, 1, [this](size_t, size_t desde, size_t hasta) {
            for (size_t h = desde; h < hasta; ++h)
                LeerParte(h);
        });
        UnaCopiaDeCadaTipo(tipos_, hashes_, tramos_, filas_, lista_, conTipos_);
        const bool empates = HayEmpates();
        if (empates)
            OrdenarTodas();
        Listar(empates);
    }

private:
    const Colacion& ColacionDe(size_t h) const { return h == 0 ? colacion_ : *copias_[h]; }

    auto MenorEn(size_t h) const {
        const Colacion* colacion = &ColacionDe(h);
        return [colacion](const Par& a, const Par& b) {
            if (!MismasPalabras(a, b))
                return PorPalabras(a, b);
            return Desempate(*static_cast<const FilaLista*>(a.fila), *static_cast<const FilaLista*>(b.fila), *colacion);
        };
    }

    // The pairs of the whole load, made when the first share out of order needs its own.
    Par* Pares() {
        std::call_once(conPares_, [this] { pares_.resize(n_); });
        return pares_.data();
    }

    // A row's pair again, its key rebuilt: for a share in order that must be sorted or merged after all.
    Par ParDe(FilaLista& f, const Colacion& colacion) const {
        Par p;
        LlenarFila(f, lista_.modo, f.Nombre(), f.salto, f.Ip(), f.tipo, colacion, p.siguientes.data());
        p.prefijo = f.prefijo;
        p.fila = &f;
        return p;
    }

    // The part's rows, checked in file order as they are built; sorted by their words alone at the
    // first pair out of order.
    void LeerParte(size_t h) {
        const Colacion& colacion = ColacionDe(h);
        const size_t desde = registros_.PrimeroDe(h);
        const size_t hasta = registros_.PrimeroDe(h + 1);
        tramos_[h] = {desde, hasta};
        TiposDeParte tiposDeParte(tipos_[h], hashes_[h], hasta - desde);
        auto recorrido = registros_.Recorrer(h);
        RegistroVista r;
        Par* enPares = nullptr;
        Par anterior{};
        // The row's key and its neighbour's, built when their first words tie and their names and
        // types do not tell them apart by table, and whose they are.
        QByteArray claves[2];
        size_t deFila[2] = {hasta, hasta};
        const auto claveDe = [&](size_t k) -> const QByteArray& {
            if (deFila[k & 1] != k) {
                const FilaLista& f = filas_[k];
                ConstruirClaveEn(f.modo, f.Nombre(), f.Ip(), *f.tipo, claves[k & 1]);
                deFila[k & 1] = k;
            }
            return claves[k & 1];
        };
        const auto antesQueLaAnterior = [&](size_t i) {
            if (const std::optional<bool> r = AntesPorPrincipios(filas_[i], filas_[i - 1], colacion))
                return *r;
            return PorClaves(filas_[i], claveDe(i), filas_[i - 1], claveDe(i - 1), colacion);
        };
        for (size_t i = desde; recorrido.Siguiente(r); ++i) {
            // While the share is in order a row needs only its first word: rows equal there are told
            // apart by the whole comparison.
            Par p{};
            LlenarFila(filas_[i], lista_.modo, r.nombre, static_cast<quint8>(SaltoHastaIp(r)), r.ip,
                       tiposDeParte.Tipo(r.tipo), colacion, enPares == nullptr ? nullptr : p.siguientes.data());
            p.prefijo = filas_[i].prefijo;
            p.fila = &filas_[i];
            if (enPares == nullptr) {
                if (i == desde)
                    extremos_[h].first = p;
                // A file the program saved is in list order already: one look at each neighbouring
                // pair finds that, and the first pair out of order sends the share to be sorted.
                if (i == desde || p.prefijo > anterior.prefijo ||
                    (p.prefijo == anterior.prefijo && !antesQueLaAnterior(i))) {
                    anterior = p;
                    continue;
                }
                enPares = Pares();
                for (size_t j = desde; j <= i; ++j)
                    enPares[j] = ParDe(filas_[j], colacion);
                continue;
            }
            enPares[i] = p;
        }
        if (enPares != nullptr) {
            ordenada_[h] = 0;
            std::sort(enPares + desde, enPares + hasta, PorPalabras);
            extremos_[h] = {enPares[desde], enPares[hasta - 1]};
        } else {
            extremos_[h].second = anterior;
        }
    }

    // Shares in order among themselves too need no merge: each one's last row is its greatest. Shares
    // sorted by their words alone are merged so and put in the whole order afterwards.
    bool HayEmpates() {
        bool empates = std::find(ordenada_.begin(), ordenada_.end(), 0) != ordenada_.end();
        cortes_.assign(1, 0);
        const Par* ultimo = nullptr;
        for (size_t h = 0; h < partes_; ++h)
            if (tramos_[h].first < tramos_[h].second) {
                // By the rows: a share in order holds only its rows' first words.
                empates =
                    empates || (ultimo != nullptr && Antes(*static_cast<const FilaLista*>(extremos_[h].first.fila),
                                                           *static_cast<const FilaLista*>(ultimo->fila), colacion_));
                ultimo = &extremos_[h].second;
                cortes_.push_back(tramos_[h].second);
            }
        return empates;
    }

    // Every row's pair, those of the shares in order made now; the shares merged by their words, and
    // the rows tied on them put in the whole order.
    void OrdenarTodas() {
        Par* const todos = Pares();
        EnParalelo(partes_, 1, [&](size_t, size_t desde, size_t hasta) {
            for (size_t h = desde; h < hasta; ++h)
                if (ordenada_[h])
                    for (size_t i = tramos_[h].first; i < tramos_[h].second; ++i)
                        todos[i] = ParDe(filas_[i], ColacionDe(h));
        });
        for (size_t k = 1; k + 1 < cortes_.size(); ++k)
            if (PorPalabras(pares_[cortes_[k]], pares_[cortes_[k] - 1])) {
                MezclarTramos(pares_, cortes_,
                              [](size_t) { return [](const Par& a, const Par& b) { return PorPalabras(a, b); }; });
                break;
            }
        const auto palabrasEn = [this](size_t h) {
            const Colacion* colacion = &ColacionDe(h);
            return [colacion](Par& p, size_t desde) {
                const FilaLista& f = *static_cast<const FilaLista*>(p.fila);
                thread_local QByteArray clave;
                ConstruirClaveEn(f.modo, f.Nombre(), f.Ip(), *f.tipo, clave);
                quint64 palabras[1 + PalabrasDeCarga];
                colacion->PrefijoOrden(clave, palabras, std::size(palabras), desde);
                p.prefijo = palabras[0];
                std::copy(palabras + 1, std::end(palabras), p.siguientes.begin());
            };
        };
        OrdenarEmpates(pares_, palabrasEn, [this](size_t h) { return MenorEn(h); });
    }

    void Listar(bool empates) {
        lista_.filas.resize(n_);
        lista_.porRegistro.resize(n_);
        EnParalelo(partes_, 1, [&](size_t, size_t desde, size_t hasta) {
            for (size_t h = desde; h < hasta; ++h)
                for (size_t i = tramos_[h].first; i < tramos_[h].second; ++i) {
                    lista_.filas[i] = empates ? static_cast<FilaLista*>(pares_[i].fila) : filas_ + i;
                    lista_.porRegistro[i] = filas_ + i;
                }
        });
    }

    const Registros& registros_;
    const Colacion& colacion_;
    ListaPreparada& lista_;
    const std::function<void()>& conTipos_;
    const size_t n_;
    const size_t partes_;
    FilaLista* filas_ = nullptr;
    std::vector<std::unique_ptr<Colacion>> copias_;
    std::vector<std::vector<QByteArray>> tipos_; // each part's types, views (TiposDeParte)
    std::vector<std::vector<size_t>> hashes_;
    std::vector<Par> pares_;
    std::once_flag conPares_;
    std::vector<std::pair<size_t, size_t>> tramos_; // each part's records
    std::vector<char> ordenada_;                    // its rows in file order are its list order;
                                                    // otherwise sorted by their words alone
    std::vector<std::pair<Par, Par>> extremos_;     // its first and its last, once sorted
    std::vector<size_t> cortes_;                    // where the shares begin among the pairs, and the end
};

} // namespace

template <typename Registros>
void NuevasFilas(const Registros& registros, const Colacion& colacion, ListaPreparada& lista,
                 const std::function<void()>& conTipos) {
    FilasDeCarga<Registros>(registros, colacion, lista, conTipos).Hacer();
}

template void NuevasFilas(const RegistrosDeTexto&, const Colacion&, ListaPreparada&, const std::function<void()>&);
template void NuevasFilas(const RegistrosDeVector&, const Colacion&, ListaPreparada&, const std::function<void()>&);
