// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/BaseDeTipos.h"
#include "hostlist/Colacion.h"
#include "hostlist/ConjuntoPliegues.h"
#include "hostlist/TipoGuardado.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Types told apart by their folds and sorted apart from any type list, on any thread, for one to
// take in at once (ListaTipos::AnadirPreparados).
struct TiposPreparados {
    std::vector<QByteArray> tipos; // in the list's order; of each fold the spelling first met
    // The sort key of each, same positions, in the few blocks of `bytesDeClaves`: a key of its own
    // for each of many types would be as many blocks to make, and to free on the list's thread.
    std::vector<QByteArrayView> claves;
    std::vector<QByteArray> bytesDeClaves;
    ConjuntoPliegues pliegues; // of them all
    // The texts whose folds the list held when the load began, in the order met: nothing to do
    // unless the list's folds changed since (`version`).
    std::vector<const QByteArray*> tenidos;
    quint64 version = 0;
};

// The known types, in the case-insensitive order a sorted combo box keeps. Of several spellings
// that fold to the same text only the first one added is held.
class ListaTipos : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ListaTipos(QObject* parent = nullptr);

    // The order and the collator's settings of every type list, for a copy on another thread.
    const Colacion& ColacionDeOrden() const { return colacion_; }
    // On the list's thread, for a load on another.
    BaseDeTipos BaseParaCargar() const;
    // The texts, in the order met, as AnadirTipos into the list `base` was taken from would take
    // them in; the texts stay where they are until AnadirPreparados.
    static TiposPreparados Preparar(const std::vector<const QByteArray*>& enOrden, const BaseDeTipos& base);
    // The same as AnadirTipos of the texts Preparar was given. What the list does not take stays in
    // `preparados`, for the caller to let go.
    void AnadirPreparados(TiposPreparados& preparados);

    void AnadirTipo(const QByteArray& tipo);
    // The same list as AnadirTipo(tipo(0)), ..., AnadirTipo(tipo(cuenta - 1)), sorted once. Into an
    // empty list the rows arrive as one insertion; among many rows already held, as a reset. The
    // texts `tipo` gives are read until this returns.
    void AnadirTipos(qsizetype cuenta, const std::function<const QByteArray&(qsizetype)>& tipo);
    // The list Vaciar() and then AnadirTipos(cuenta, [&](i) { return tipo(i).Texto(); }) would
    // leave. When that is the list held (the same types, each in the spelling first met) nothing
    // changes and no signal is sent. `tipo` is called from several threads at once; the texts it
    // gives are the entries' stored copies, known again by their address.
    void Reconstruir(qsizetype cuenta, const std::function<TipoGuardado(qsizetype)>& tipo);
    void Vaciar();
    int Cuenta() const { return static_cast<int>(tipos_.size()); }
    const QByteArray& Tipo(int pos) const { return tipos_[static_cast<size_t>(pos)]; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    // The texts (told apart by their folds) sorted, with their keys, into `destino`'s tipos,
    // claves and bytesDeClaves. With `quedan`, only the texts it marks (same positions), once the
    // keys are made and sorted: it may be told meanwhile.
    static void Ordenar(const std::vector<const QByteArray*>& textos, const Colacion& colacion,
                        TiposPreparados& destino, const std::function<const std::vector<char>&()>& quedan = {});
    // The collation sort key of each text, on several threads, each part's keys in one block of
    // `bytes`.
    static std::vector<QByteArrayView> Claves(const std::vector<const QByteArray*>& textos, const Colacion& colacion,
                                              std::vector<QByteArray>& bytes);
    // Sorted texts (with their keys), none of whose folds is a row's, put among the rows.
    void Fusionar(std::vector<QByteArray> tipos, const std::vector<QByteArrayView>& claves);
    // A row held, and bytes of its text that an entry holds.
    using Adopcion = std::pair<size_t, const QByteArray*>;
    // Whether the texts would rebuild the list held: then the rows met only in bytes of their own,
    // each with those bytes (often none); otherwise nothing. Changes no row; builds the look-up
    // tables it needs.
    std::optional<std::vector<Adopcion>> Cotejar(qsizetype cuenta, const std::function<TipoGuardado(qsizetype)>& tipo);
    // Each row takes over the bytes given, so the next rebuild finds it by their address.
    void AdoptarBytes(const std::vector<Adopcion>& adopciones);
    // The rows by the address of their bytes (a row shares them with the entries that offered
    // it), and by the bytes themselves.
    void IndexarDirecciones();
    void IndexarTextos();
    // The row holding exactly these bytes, or -1.
    qsizetype FilaPorDireccion(TipoGuardado tipo) const;
    qsizetype FilaPorTexto(const QByteArray& tipo) const;
    // Whether each text (entry position and text) that is no row's is another spelling of a row
    // met earlier, by where each row is first met.
    bool OtrosTrasLosTenidos(const std::vector<std::pair<quint32, const QByteArray*>>& otros,
                             const std::vector<quint32>& antes) const;

    // The set of folds to add to: a copy of its own while a load on another thread reads it.
    ConjuntoPliegues& PlieguesPropios();

    Colacion colacion_;
    std::vector<QByteArray> tipos_;
    // Of every row: a text whose fold is here is no new type. Never null; shared with the loads
    // under way, and counted at each change.
    std::shared_ptr<ConjuntoPliegues> pliegues_;
    quint64 versionPliegues_ = 0;
    // Open addressing over tipos_, built when a rebuild first needs them after a change and empty
    // until then: high hash bits and row + 1 (0: free); address, length and row.
    std::vector<std::pair<quint32, quint32>> indice_;
    struct Direccion {
        const char* datos = nullptr;
        quint32 largo = 0;
        quint32 fila = 0;
    };
    std::vector<Direccion> direcciones_;
};
