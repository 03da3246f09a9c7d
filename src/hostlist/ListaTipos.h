#pragma once

#include "hostlist/Colacion.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QSet>

#include <vector>

// The known types, in the case-insensitive order a sorted combo box keeps. Of several spellings
// that fold to the same text only the first one added is held.
class ListaTipos : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ListaTipos(QObject* parent = nullptr);

    void AnadirTipo(const QByteArray& tipo);
    void Vaciar();
    int Cuenta() const { return static_cast<int>(tipos_.size()); }
    const QByteArray& Tipo(int pos) const { return tipos_[static_cast<size_t>(pos)]; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    Colacion colacion_;
    std::vector<QByteArray> tipos_;
    QSet<QByteArray> normalizados_;
    QSet<QByteArray> vistos_; // every text already offered: a save offers each entry's type
};
