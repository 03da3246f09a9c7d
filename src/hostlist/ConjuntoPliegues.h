// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <array>
#include <memory>
#include <vector>

// The folds (Normalizar) of the texts added, as a set. A text is folded as it is read: the fold
// of a text offered is never built unless the set takes it. The set is cut into tables by the
// hash's top bits, so the many texts of a big list are added on several threads, each table's in
// order on one.
class ConjuntoPliegues {
public:
    // Of the text's fold.
    static quint64 HashDe(QByteArrayView texto);

    // Adds the folds of the texts, in turn; gives back, in their order, the texts whose fold was new.
    std::vector<const QByteArray*> AnadirVarios(const std::vector<const QByteArray*>& textos);
    // The same, telling for each text, same positions, whether its fold was new (1) or not (0).
    std::vector<char> AnadirMarcando(const std::vector<const QByteArray*>& textos);
    // Whether each text's fold is in the set (1) or not (0), same positions. Only reads: several
    // threads may ask at once.
    std::vector<char> Contienen(const std::vector<const QByteArray*>& textos) const;
    bool Vacio() const;

private:
    static constexpr size_t NumTablas = 16;
    static size_t TablaDe(quint64 hash) { return static_cast<size_t>(hash >> 60); }

    struct Hueco {
        quint64 hash = 0;
        const char* datos = nullptr; // the fold; null: free
        qsizetype largo = 0;
    };
    class Tabla {
    public:
        Tabla() = default;
        // A copy shares the folds written so far, which never change, and writes its own after them.
        Tabla(const Tabla& otra);
        Tabla& operator=(const Tabla& otra);
        Tabla(Tabla&&) noexcept = default;
        Tabla& operator=(Tabla&&) noexcept = default;
        ~Tabla() = default;

        bool Anadir(QByteArrayView texto, quint64 hash);
        bool Contiene(QByteArrayView texto, quint64 hash) const;
        // Room for n more folds without growing.
        void Reservar(size_t n);
        bool Vacia() const { return usados_ == 0; }

    private:
        const char* Guardar(QByteArrayView texto);
        void Crecer(size_t tam);

        std::vector<Hueco> huecos_; // a power of two, at most half used
        size_t usados_ = 0;
        // The folds' bytes, in blocks that never move.
        std::vector<std::shared_ptr<char[]>> bloques_;
        size_t libresEnBloque_ = 0;
        char* siguiente_ = nullptr;
    };

    std::array<Tabla, NumTablas> tablas_;
};
