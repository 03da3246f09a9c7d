#include "hostlist/IndiceNombres.h"

#include "hostlist/FilaLista.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace {

// A list this big is freed on the workers: freeing its rows takes a reload's worth of milliseconds.
// A smaller one is freed here, at once.
constexpr size_t FilasParaLiberarAparte = 65536;

} // namespace

size_t IndiceNombres::HashDe(const QByteArray& nombre) {
    return qHash(nombre, size_t{0});
}

IndiceNombres::~IndiceNombres() {
    Vaciar();
    liberador_.Esperar();
}

FilaLista* IndiceNombres::Buscar(const QByteArray& nombre, size_t hash) const {
    const Tabla& t = tablas_[TablaDe(hash)];
    if (t.huecos.empty())
        return nullptr;
    const size_t mascara = t.huecos.size() - 1;
    for (size_t i = hash & mascara;; i = (i + 1) & mascara) {
        FilaLista* f = t.huecos[i];
        if (f == nullptr)
            return nullptr;
        if (f->hash == hash && f->entrada.nombre == nombre)
            return f;
    }
}

FilaLista* IndiceNombres::Poner(FilaLista* f) {
    Tabla& t = tablas_[TablaDe(f->hash)];
    Reservar(t, 1);
    const size_t mascara = t.huecos.size() - 1;
    for (size_t i = f->hash & mascara;; i = (i + 1) & mascara) {
        FilaLista*& hueco = t.huecos[i];
        if (hueco == nullptr) {
            hueco = f;
            ++t.usados;
            return nullptr;
        }
        if (hueco->hash == f->hash && hueco->entrada.nombre == f->entrada.nombre)
            return std::exchange(hueco, f);
    }
}

std::unique_ptr<FilaLista> IndiceNombres::Quitar(const QByteArray& nombre, size_t hash) {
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
    std::unique_ptr<FilaLista> quitada(t.huecos[i]);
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

void IndiceNombres::Reservar(size_t tabla, size_t n) {
    Reservar(tablas_[tabla], n);
}

void IndiceNombres::Vaciar() {
    liberador_.Esperar();
    size_t filas = 0;
    for (const Tabla& t : tablas_)
        filas += t.usados;
    auto viejas = std::make_shared<Tablas>();
    viejas->swap(tablas_);
    if (filas < FilasParaLiberarAparte) {
        Liberar(*viejas, false);
        return;
    }
    // With no worker to be had the rows are freed here, before this returns.
    liberador_ = Encargo([viejas] {
        Liberar(*viejas, true);
        for (Tabla& t : *viejas)
            std::vector<FilaLista*>().swap(t.huecos);
    });
}

void IndiceNombres::Reservar(Tabla& t, size_t n) {
    if ((t.usados + n) * 2 <= t.huecos.size())
        return;
    size_t tam = std::max<size_t>(t.huecos.size(), 16);
    while ((t.usados + n) * 2 > tam)
        tam *= 2;
    std::vector<FilaLista*> huecos(tam, nullptr);
    for (FilaLista* f : t.huecos)
        if (f != nullptr) {
            size_t i = f->hash & (tam - 1);
            while (huecos[i] != nullptr)
                i = (i + 1) & (tam - 1);
            huecos[i] = f;
        }
    t.huecos = std::move(huecos);
}

void IndiceNombres::Liberar(Tablas& tablas, bool enParalelo) {
    EnParalelo(NumTablas, enParalelo ? 1 : NumTablas, [&tablas](size_t, size_t desde, size_t hasta) {
        for (size_t k = desde; k < hasta; ++k)
            for (FilaLista* f : tablas[k].huecos)
                delete f;
    });
}
