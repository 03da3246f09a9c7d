// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/Colacion.h"

#include "hostlist/Ansi.h"
#include "hostlist/PrefijoClave.h"

#include <unicode/ucol.h>
#include <unicode/uiter.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Windows-1252 to UTF-16 by table: a big load widens millions of keys.
const std::array<char16_t, 256>& TablaAncha() {
    // The static is filled once, on the first call, and the language makes other threads wait for
    // that; afterwards it is only read, so workers share it without a lock.
    static const std::array<char16_t, 256> tabla = [] {
        std::array<char16_t, 256> t{};
        for (size_t b = 0; b < t.size(); ++b)
            t[b] = CaracterAnsi(static_cast<char>(b));
        return t;
    }();
    return tabla;
}

// The text widened to UTF-16, on the stack when it fits; hyphens and apostrophes left out when asked.
class Ancho {
public:
    Ancho(const QByteArray& texto, bool sinGuiones) {
        // Each byte gives at most one UTF-16 unit, so the byte count bounds the room needed even
        // when characters are left out: 256 bytes still fit the array, 257 go to the string.
        if (texto.size() > qsizetype(std::size(local_))) {
            largo_.resize(static_cast<size_t>(texto.size()));
            u_ = largo_.data();
        }
        const std::array<char16_t, 256>& ancha = TablaAncha();
        for (char ch : texto) {
            if (sinGuiones && (ch == '-' || ch == '\''))
                continue;
            // n_ counts only what is kept: "a-b" without hyphens leaves two units, and Largo gives
            // 2, not the text's size.
            u_[n_++] = ancha[static_cast<unsigned char>(ch)];
        }
    }
    // u_ may point into this very object's local_, so a member-wise copy would read the buffer of
    // the object it was copied from.
    Ancho(const Ancho&) = delete;
    Ancho& operator=(const Ancho&) = delete;
    const UChar* Datos() const { return reinterpret_cast<const UChar*>(u_); }
    const char16_t* Texto() const { return u_; }
    int32_t Largo() const { return n_; }

private:
    char16_t local_[256];
    std::u16string largo_;
    char16_t* u_ = local_;
    int32_t n_ = 0;
};

} // namespace

Colacion::Colacion(const QByteArray& locale, Nivel nivel) {
    UErrorCode estado = U_ZERO_ERROR;
    colador_ = ucol_open(locale.isEmpty() ? "" : locale.constData(), &estado);
    if (U_FAILURE(estado)) {
        // ICU functions return at once when handed a status that already holds a failure, so it is
        // cleared before the second try.
        estado = U_ZERO_ERROR;
        colador_ = ucol_open("", &estado);
    }
    if (U_FAILURE(estado) || !colador_)
        throw std::runtime_error("ICU collator unavailable");
    // Case is a third-level difference and accents a second-level one: at secondary strength "a"
    // equals "A" but still differs from "á".
    ucol_setStrength(colador_, nivel == Nivel::SinMayusculas ? UCOL_SECONDARY : UCOL_TERTIARY);
    // Some locales make punctuation ignorable by default; symbols must still sort before digits.
    estado = U_ZERO_ERROR;
    ucol_setAttribute(colador_, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &estado);
}

Colacion::~Colacion() {
    ucol_close(colador_);
}

std::unique_ptr<Colacion> Colacion::Clonar() const {
    UErrorCode estado = U_ZERO_ERROR;
    UCollator* copia = ucol_clone(colador_, &estado);
    if (U_FAILURE(estado) || !copia)
        throw std::runtime_error("ICU collator unavailable");
    // The new object takes over the cloned collator and closes it in its destructor. The
    // constructor is private, out of make_unique's reach, hence the plain new.
    return std::unique_ptr<Colacion>(new Colacion(copia));
}

QByteArray Colacion::ClaveOrden(const QByteArray& texto) const {
    // The buffer keeps its room from call to call on each thread. It must be emptied first,
    // because ClaveOrdenEn appends.
    thread_local std::string clave;
    clave.clear();
    ClaveOrdenEn(texto, clave);
    return QByteArray(clave.data(), static_cast<qsizetype>(clave.size()));
}

quint64 Colacion::PrefijoOrden(const QByteArray& texto) const {
    quint64 r = 0;
    PrefijoOrden(texto, &r, 1);
    return r;
}

void Colacion::PrefijoOrden(const QByteArray& texto, quint64* palabras, size_t cuantas, size_t desde) const {
    // Hyphens and apostrophes are dropped here exactly as in ClaveOrdenEn; otherwise these words
    // would not be a prefix of that key.
    const Ancho u(texto, true);
    UCharIterator it;
    // The iterator reads u's units in place, so u has to live until the key part is made.
    uiter_setString(&it, u.Datos(), u.Largo());
    // Two zeros tell ICU to begin the key at its first byte; the array would otherwise carry the
    // position of an earlier part.
    uint32_t estado[2] = {0, 0};
    // ICU makes each part from the text's start, so the bytes before `desde` come in the same call.
    uint8_t local[256];
    thread_local std::vector<uint8_t> largo;
    // With `desde` 8 and two words, 24 bytes are asked for and the words are read at offsets 8 and
    // 16. The stack buffer covers 256 bytes, which is 32 words from the start.
    const size_t pedidos = desde + cuantas * 8;
    uint8_t* parte = local;
    if (pedidos > sizeof local) {
        largo.resize(pedidos);
        parte = largo.data();
    }
    UErrorCode error = U_ZERO_ERROR;
    int32_t n = ucol_nextSortKeyPart(colador_, &it, estado, parte, static_cast<int32_t>(pedidos), &error);
    if (U_FAILURE(error))
        n = 0;
    // ICU returns fewer bytes than asked when the key ends early. The view stops there, so
    // PrefijoClave is not shown leftover buffer contents as key bytes; a failure counts as an
    // empty key.
    const std::string_view clave(reinterpret_cast<const char*>(parte), static_cast<size_t>(std::max(n, 0)));
    for (size_t w = 0; w < cuantas; ++w)
        palabras[w] = PrefijoClave(clave, desde + w * 8);
}

int Colacion::CompararOrden(const QByteArray& a, const QByteArray& b) const {
    const Ancho ua(a, true);
    const Ancho ub(b, true);
    // ICU compares two texts as it would their sort keys under the same settings, so this agrees
    // with ClaveOrden as long as both strip the same characters.
    return CompararUtf16(ua.Texto(), ua.Largo(), ub.Texto(), ub.Largo());
}

size_t Colacion::ClaveOrdenEn(const QByteArray& texto, std::string& destino) const {
    const Ancho u(texto, true);
    const UChar* fuente = u.Datos();
    const int32_t n = u.Largo();
    const size_t inicio = destino.size();
    uint8_t pila[512];
    // ICU returns the whole key's size, final zero included, even when the buffer is too small.
    // One call therefore does for short keys and measures long ones.
    const int32_t tam = ucol_getSortKey(colador_, fuente, n, pila, sizeof pila);
    // Nothing has been appended yet, so on failure `destino` keeps its contents and the length
    // given back is 0.
    if (tam <= 0)
        return 0;
    if (tam <= static_cast<int32_t>(sizeof pila)) {
        destino.append(reinterpret_cast<const char*>(pila), static_cast<size_t>(tam - 1)); // without the final zero
    } else {
        // Room for the final zero is needed while ICU writes, then cut off. With 10 bytes already
        // there and a size of 600, the string goes to 610, then 609, and 599 is returned.
        destino.resize(inicio + static_cast<size_t>(tam));
        ucol_getSortKey(colador_, fuente, n, reinterpret_cast<uint8_t*>(destino.data() + inicio), tam);
        destino.resize(inicio + static_cast<size_t>(tam - 1));
    }
    return destino.size() - inicio;
}

QByteArray Colacion::ClaveCompleta(const QByteArray& texto) const {
    const Ancho u(texto, false);
    return ClaveUtf16(u.Texto(), u.Largo());
}

QByteArray Colacion::ClaveUtf16(const char16_t* texto, int32_t largo) const {
    const auto* fuente = reinterpret_cast<const UChar*>(texto);
    uint8_t local[512];
    int32_t n = ucol_getSortKey(colador_, fuente, largo, local, sizeof local);
    // A size of zero or less, ICU's failure, also lands here and gives an empty key. A larger size
    // than the buffer means its contents are incomplete, and the key is made again below.
    if (n <= static_cast<int32_t>(sizeof local))
        return QByteArray(reinterpret_cast<const char*>(local), n > 0 ? n - 1 : 0); // without the final zero
    QByteArray clave(n, Qt::Uninitialized);
    ucol_getSortKey(colador_, fuente, largo, reinterpret_cast<uint8_t*>(clave.data()), n);
    clave.chop(1);
    return clave;
}

int Colacion::CompararUtf16(const char16_t* a, int32_t largoA, const char16_t* b, int32_t largoB) const {
    const UCollationResult r =
        ucol_strcoll(colador_, reinterpret_cast<const UChar*>(a), largoA, reinterpret_cast<const UChar*>(b), largoB);
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

int Colacion::Comparar(const QByteArray& a, const QByteArray& b) const {
    // Nothing is dropped here, so "co-op" and "coop", equal for CompararOrden, are told apart.
    const Ancho ua(a, false);
    const Ancho ub(b, false);
    return CompararUtf16(ua.Texto(), ua.Largo(), ub.Texto(), ub.Largo());
}

QByteArray Colacion::LocaleDelEntorno() {
    // The first variable that is set and not empty decides alone: LC_ALL=C gives the root
    // collation even when LANG is es_ES.UTF-8.
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* valor = std::getenv(variable);
        if (!valor || !*valor)
            continue;
        QByteArray id(valor);
        for (char corte : {'.', '@'}) // es_ES.UTF-8@euro -> es_ES
            if (const qsizetype i = id.indexOf(corte); i >= 0)
                id.truncate(i);
        // ICU's POSIX locale orders by code point; the root collation is the neutral choice.
        if (id.isEmpty() || id == "C" || id == "POSIX")
            return {};
        return id;
    }
    return {};
}
