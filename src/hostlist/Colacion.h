// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

struct UCollator;

// Locale-aware comparison of keys (Windows-1252 bytes) through an ICU collator.
class Colacion {
public:
    enum class Nivel { ConMayusculas, SinMayusculas };

    // locale: an ICU locale id; empty means the root collation.
    explicit Colacion(const QByteArray& locale = LocaleDelEntorno(), Nivel nivel = Nivel::ConMayusculas);
    ~Colacion();
    Colacion(const Colacion&) = delete;
    Colacion& operator=(const Colacion&) = delete;

    // A copy with the same settings, for another thread.
    std::unique_ptr<Colacion> Clonar() const;

    // Sort key of the text with hyphens and apostrophes left out: the byte order of these keys is
    // the primary order; texts equal there fall back to Comparar.
    QByteArray ClaveOrden(const QByteArray& texto) const;
    // The same key appended to `destino`; returns its length.
    size_t ClaveOrdenEn(const QByteArray& texto, std::string& destino) const;
    // The first eight bytes of ClaveOrden's key, big-endian, zeros past its end, computed without
    // the rest of it: its order is the keys' order as far as they reach.
    quint64 PrefijoOrden(const QByteArray& texto) const;
    // The first 8 × `cuantas` bytes the same way, a word of eight at a time; with `desde`, the bytes
    // from there on, for texts whose keys are known to agree that far.
    void PrefijoOrden(const QByteArray& texto, quint64* palabras, size_t cuantas, size_t desde = 0) const;
    // The same from a text's beginning, the rest unknown: false, and nothing written, where that
    // beginning may not be enough to tell them.
    bool PrefijoOrdenDePrincipio(const QByteArray& principio, quint64* palabras, size_t cuantas,
                                 size_t desde = 0) const;
    // A text given in parts, each byte read through its part's map (or as it is): the words
    // PrefijoOrdenDePrincipio would give of the joined parts, where they come without the
    // collator; false where not, and nothing written.
    struct Parte {
        QByteArrayView texto;
        const std::array<unsigned char, 256>* mapa = nullptr;
    };
    bool PrefijoPorPartes(std::initializer_list<Parte> partes, quint64* palabras, size_t cuantas,
                          size_t desde = 0) const;
    // The order of ClaveOrden's keys, found without building them.
    int CompararOrden(const QByteArray& a, const QByteArray& b) const;
    // The same of two texts' beginnings given in parts (see Parte), the rest unknown, where their
    // primary weights by table already differ; nothing where the beginnings do not tell.
    std::optional<int> CompararOrdenDePrincipios(std::initializer_list<Parte> a, std::initializer_list<Parte> b) const;
    // Sort key of the whole text: the byte order of these keys is the order of Comparar.
    QByteArray ClaveCompleta(const QByteArray& texto) const;
    // The same key appended to `destino`, without a block of its own.
    void ClaveCompletaEn(const QByteArray& texto, QByteArray& destino) const;
    // Full collation of the whole texts, hyphens and apostrophes included.
    int Comparar(const QByteArray& a, const QByteArray& b) const;

    // Whether the collation of a text from this byte on is the same alone as after anything before
    // it, hyphens and apostrophes left out as ClaveOrden does.
    bool CortableAntes(char b) const { return Cortable(b, true); }
    // Whether digits order by their values, one by one, and a text may be cut before each of them,
    // a dot and a blank: then keys of digits and dots in the same places order as their bytes.
    bool CifrasEnOrden() const { return cifrasEnOrden_; }

    // LC_ALL, LC_COLLATE or LANG as an ICU locale id; empty for C, POSIX or unset.
    static QByteArray LocaleDelEntorno();

private:
    explicit Colacion(UCollator* colador) : colador_(colador) {}
    static quint64 NuevoNumero();
    void PrepararCortes();
    void PrepararPrimarios();
    bool Prefijo(const QByteArray& texto, bool entero, quint64* palabras, size_t cuantas, size_t desde) const;
    bool PrefijoPorTabla(const QByteArray& texto, bool entero, quint64* palabras, size_t cuantas, size_t desde) const;
    bool Tabla(std::initializer_list<Parte> partes, bool entero, quint64* palabras, size_t cuantas, size_t desde) const;
    // Whether the collation of a text from byte `b` on is the same alone as after anything before it.
    bool Cortable(char b, bool sinGuiones) const {
        return corte_[static_cast<unsigned char>(b)] && !(sinGuiones && (b == '-' || b == '\''));
    }
    // Where two texts may both be cut so that comparing what follows compares the whole texts: at
    // most their common beginning, so names sharing a long one are not widened and walked whole.
    qsizetype Corte(QByteArrayView a, QByteArrayView b, bool sinGuiones) const;
    std::optional<int> OrdenPorTabla(std::initializer_list<Parte> a, std::initializer_list<Parte> b,
                                     bool enteros) const;
    int CompararUtf16(const char16_t* a, int32_t largoA, const char16_t* b, int32_t largoB) const;
    QByteArray ClaveUtf16(const char16_t* texto, int32_t largo) const;

    UCollator* colador_ = nullptr;
    std::array<bool, 256> corte_{};
    bool cifrasEnOrden_ = false;
    // Each byte's primary weight where it is one byte of its own, written as it is wherever the
    // byte stands (NoSimple where not, Ignorable where it weighs nothing there): a text of such
    // bytes has its key's primary part without the collator.
    static constexpr quint16 NoSimple = 0xFFFF;
    static constexpr quint16 Ignorable = 0x100;
    std::array<quint16, 256> primario_{};
    const quint64 numero_ = NuevoNumero(); // this collator among all, for what a thread remembers of it
};
