// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/Entrada.h"
#include "hostlist/Paralelo.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <utility>
#include <vector>

class LectorTexto;

// The records of a text (three lines to a record, the reader's line rules), cut at line ends into
// parts that each begin with a record, so that several threads read them at once, and the bytes the
// text lies in, held here: a record's views live as long as these bytes do.
class RegistrosDeTexto {
public:
    // Some 8,192 records of a usual list: a part's sort keys are then milliseconds of work.
    static constexpr size_t BytesPorParte = 384 * 1024;

    // What the reader has not read yet, its bytes taken from it (it holds none after this). At most
    // `maximoPartes` parts: each part of a load keeps a table of the types it met until the load ends.
    explicit RegistrosDeTexto(LectorTexto& lector, size_t minimoPorParte = BytesPorParte,
                              size_t maximoPartes = MaxPartes);
    // `texto` lies in `bytes`.
    RegistrosDeTexto(QByteArray bytes, QByteArrayView texto, size_t minimoPorParte = BytesPorParte);

    size_t Cuenta() const { return primeros_.back(); }
    size_t Partes() const { return primeros_.size() - 1; }
    // The first record of part `parte`; of part Partes(), Cuenta().
    size_t PrimeroDe(size_t parte) const { return primeros_[parte]; }

    // One part's records in order; the views of one hold until the bytes are let go.
    class Recorrido {
    public:
        bool Siguiente(RegistroVista& r);

    private:
        friend class RegistrosDeTexto;
        Recorrido(const char* p, const char* fin) : p_(p), fin_(fin) {}
        QByteArrayView Linea();
        const char* p_;
        const char* fin_;
    };
    Recorrido Recorrer(size_t parte) const;

    // The bytes, for whoever keeps the records' texts: a view taken before stays valid in them.
    QByteArray TomarBytes() { return std::move(bytes_); }

private:
    void Cortar(size_t minimoPorParte, size_t maximoPartes = MaxPartes);
    size_t CRsEntre(size_t desde, size_t hasta) const;

    QByteArray bytes_;
    QByteArrayView texto_;
    std::vector<quint32> crs_;     // the reader's counts of CRs in its bytes, if it made them
    std::vector<size_t> cortes_;   // where each part begins in texto_, and its end
    std::vector<size_t> primeros_; // each part's first record, and the count
};
