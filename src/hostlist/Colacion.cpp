// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/Colacion.h"

#include "hostlist/Ansi.h"
#include "hostlist/PrefijoClave.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/uiter.h>
#include <unicode/uset.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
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

// The text from `desde` widened to UTF-16, on the stack when it fits; hyphens and apostrophes left
// out when asked.
class Ancho {
public:
    Ancho(QByteArrayView texto, bool sinGuiones, qsizetype desde = 0) {
        texto = texto.sliced(desde);
        if (texto.size() > qsizetype(std::size(local_))) {
            largo_.resize(static_cast<size_t>(texto.size()));
            u_ = largo_.data();
        }
        const std::array<char16_t, 256>& ancha = TablaAncha();
        char16_t* out = u_;
        for (char ch : texto) {
            if (sinGuiones && (ch == '-' || ch == '\''))
                continue;
            *out++ = ancha[static_cast<unsigned char>(ch)];
        }
        n_ = static_cast<int32_t>(out - u_);
    }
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

// Room for a key's first bytes: on the stack when they fit, else in the caller's buffer.
class Sitio {
public:
    Sitio(size_t n, std::vector<uint8_t>& largo) {
        if (n > sizeof local_) {
            largo.resize(n);
            datos_ = largo.data();
        }
    }
    Sitio(const Sitio&) = delete;
    Sitio& operator=(const Sitio&) = delete;
    uint8_t* Datos() { return datos_; }

private:
    uint8_t local_[256];
    uint8_t* datos_ = local_;
};

// The last words PrefijoOrden found on a thread, and the beginning of the text (hyphens and
// apostrophes left out) that alone made them: a sorted list's neighbours mostly share it.
struct UltimasPalabras {
    quint64 colacion = 0;
    size_t desde = 0;
    size_t cuantas = 0;
    std::string hecho;
    bool entero = false; // the words reach the text's end: only the same text has them
    std::array<quint64, 4> palabras{};
};

} // namespace

Colacion::Colacion(const QByteArray& locale, Nivel nivel) {
    UErrorCode estado = U_ZERO_ERROR;
    colador_ = ucol_open(locale.isEmpty() ? "" : locale.constData(), &estado);
    if (U_FAILURE(estado)) {
        estado = U_ZERO_ERROR;
        colador_ = ucol_open("", &estado);
    }
    if (U_FAILURE(estado) || !colador_)
        throw std::runtime_error("ICU collator unavailable");
    ucol_setStrength(colador_, nivel == Nivel::SinMayusculas ? UCOL_SECONDARY : UCOL_TERTIARY);
    // Some locales make punctuation ignorable by default; symbols must still sort before digits.
    estado = U_ZERO_ERROR;
    ucol_setAttribute(colador_, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &estado);
    PrepararCortes();
}

quint64 Colacion::NuevoNumero() {
    static std::atomic<quint64> siguiente{1};
    return siguiente.fetch_add(1, std::memory_order_relaxed);
}

// A text may be cut before a character no contraction or context of the locale continues with, that
// no canonical reordering moves and that no digit of a number runs into; under a backward secondary
// level (French) the end of a text weighs first, and no text is cut.
void Colacion::PrepararCortes() {
    UErrorCode estado = U_ZERO_ERROR;
    // Nothing by table until the collator's own weights say what may be.
    primario_.fill(NoSimple);
    corte_.fill(ucol_getAttribute(colador_, UCOL_FRENCH_COLLATION, &estado) != UCOL_ON);
    const bool numerico = ucol_getAttribute(colador_, UCOL_NUMERIC_COLLATION, &estado) == UCOL_ON;
    const std::array<char16_t, 256>& ancha = TablaAncha();
    for (size_t b = 0; b < corte_.size(); ++b)
        if ((numerico && b >= '0' && b <= '9') ||
            u_getIntPropertyValue(ancha[b], UCHAR_LEAD_CANONICAL_COMBINING_CLASS) != 0)
            corte_[b] = false;
    // A character that goes on a contraction or follows a prefix it is weighed after is no place to
    // cut: the root collation has one such among the code page's characters, the middle dot of
    // "l·" (a test checks there is no other: listing them takes ICU 10 ms); a locale may add more.
    corte_[0xB7] = false;
    USet* sastre = ucol_getTailoredSet(colador_, &estado);
    if (U_FAILURE(estado) || sastre == nullptr) {
        corte_.fill(false);
        uset_close(sastre);
        return;
    }
    std::array<UChar, 64> cadena;
    for (int32_t i = 0, n = uset_getItemCount(sastre); i < n; ++i) {
        UChar32 desde = 0;
        UChar32 hasta = 0;
        UErrorCode error = U_ZERO_ERROR;
        const int32_t largo =
            uset_getItem(sastre, i, &desde, &hasta, cadena.data(), static_cast<int32_t>(cadena.size()), &error);
        if (U_FAILURE(error) && largo > 0) { // longer than the buffer: cut nowhere
            corte_.fill(false);
            break;
        }
        for (int32_t j = 1; j < largo; ++j)
            for (size_t b = 0; b < corte_.size(); ++b)
                if (ancha[b] == cadena[static_cast<size_t>(j)])
                    corte_[b] = false;
    }
    uset_close(sastre);
    PrepararPrimarios();
    cifrasEnOrden_ = !numerico && Cortable('.', true) && Cortable(' ', true);
    for (char c = '0'; c <= '9'; ++c) {
        const char16_t este = static_cast<char16_t>(c);
        const char16_t siguiente = static_cast<char16_t>(c + 1);
        cifrasEnOrden_ =
            cifrasEnOrden_ && Cortable(c, true) && (c == '9' || CompararUtf16(&este, 1, &siguiente, 1) < 0);
    }
}

// A byte qualifies where it may be cut before, its key's primary part is at most one byte, and that
// byte twice gives it twice: a byte the key writes in a shortened form after its like (a compressed
// lead byte) fails there, and none of the others then changes what its neighbour writes.
void Colacion::PrepararPrimarios() {
    const std::array<char16_t, 256>& ancha = TablaAncha();
    const auto primarios = [this](const char16_t* texto, int32_t largo) {
        uint8_t clave[64];
        const int32_t n = ucol_getSortKey(colador_, reinterpret_cast<const UChar*>(texto), largo, clave, sizeof clave);
        std::string r;
        for (int32_t i = 0; i < n && i < int32_t(sizeof clave) && clave[i] > 1; ++i)
            r.push_back(static_cast<char>(clave[i]));
        return r;
    };
    for (size_t b = 0; b < primario_.size(); ++b) {
        primario_[b] = NoSimple;
        if (!corte_[b] || b == '-' || b == '\'')
            continue;
        const char16_t dos[2] = {ancha[b], ancha[b]};
        const std::string uno = primarios(dos, 1);
        if (uno.empty())
            primario_[b] = Ignorable;
        else if (uno.size() == 1 && primarios(dos, 2) == uno + uno)
            primario_[b] = static_cast<unsigned char>(uno[0]);
    }
}

Colacion::~Colacion() {
    ucol_close(colador_);
}

std::unique_ptr<Colacion> Colacion::Clonar() const {
    UErrorCode estado = U_ZERO_ERROR;
    UCollator* copia = ucol_clone(colador_, &estado);
    if (U_FAILURE(estado) || !copia)
        throw std::runtime_error("ICU collator unavailable");
    std::unique_ptr<Colacion> r(new Colacion(copia));
    r->corte_ = corte_;
    r->cifrasEnOrden_ = cifrasEnOrden_;
    r->primario_ = primario_;
    return r;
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
    Prefijo(texto, true, palabras, cuantas, desde);
}

bool Colacion::PrefijoOrdenDePrincipio(const QByteArray& principio, quint64* palabras, size_t cuantas,
                                       size_t desde) const {
    return Prefijo(principio, false, palabras, cuantas, desde);
}

// Most texts are of bytes that weigh one byte each: their primary weights fill the words alone when
// they reach that far, and what follows may be cut from them.
bool Colacion::PrefijoPorTabla(const QByteArray& texto, bool entero, quint64* palabras, size_t cuantas,
                               size_t desde) const {
    return Tabla({{texto}}, entero, palabras, cuantas, desde);
}

bool Colacion::PrefijoPorPartes(std::initializer_list<Parte> partes, quint64* palabras, size_t cuantas,
                                size_t desde) const {
    return Tabla(partes, false, palabras, cuantas, desde);
}

bool Colacion::Tabla(std::initializer_list<Parte> partes, bool entero, quint64* palabras, size_t cuantas,
                     size_t desde) const {
    const size_t pedidos = desde + cuantas * 8;
    thread_local std::vector<uint8_t> largo;
    Sitio sitio(pedidos, largo);
    uint8_t* const bytes = sitio.Datos();
    size_t k = 0;
    // Past the words: whether anything follows, and whether it may be cut from them.
    std::optional<bool> despues;
    for (const Parte& parte : partes) {
        for (char original : parte.texto) {
            const char ch =
                parte.mapa ? static_cast<char>((*parte.mapa)[static_cast<unsigned char>(original)]) : original;
            if (ch == '-' || ch == '\'')
                continue;
            if (k == pedidos) {
                despues = corte_[static_cast<unsigned char>(ch)];
                break;
            }
            const quint16 p = primario_[static_cast<unsigned char>(ch)];
            if (p == NoSimple)
                return false;
            if (p != Ignorable)
                bytes[k++] = static_cast<uint8_t>(p);
        }
        if (despues)
            break;
    }
    if (k < pedidos || !despues.value_or(entero))
        return false;
    const std::string_view clave(reinterpret_cast<const char*>(bytes), pedidos);
    for (size_t w = 0; w < cuantas; ++w)
        palabras[w] = PrefijoClave(clave, desde + w * 8);
    return true;
}

// With `entero` false the text is a beginning: what it does not settle alone is left to the caller.
bool Colacion::Prefijo(const QByteArray& texto, bool entero, quint64* palabras, size_t cuantas, size_t desde) const {
    if (PrefijoPorTabla(texto, entero, palabras, cuantas, desde))
        return true;
    const size_t pedidos = desde + cuantas * 8;
    thread_local std::vector<uint8_t> largo;
    Sitio sitio(pedidos, largo);
    uint8_t* const parte = sitio.Datos();
    thread_local UltimasPalabras ultimas;
    const bool recordable = cuantas <= ultimas.palabras.size();
    // The last words are this text's if it begins as the last one's beginning and then goes on as
    // it may be cut, or ends (a beginning may go on unseen); hyphens and apostrophes left out.
    const auto comoUltimas = [&] {
        const std::string& hecho = ultimas.hecho;
        size_t k = 0;
        for (char ch : texto) {
            if (ch == '-' || ch == '\'')
                continue;
            if (k == hecho.size())
                return !ultimas.entero && corte_[static_cast<unsigned char>(ch)];
            if (ch != hecho[k])
                return false;
            ++k;
        }
        return entero && k == hecho.size();
    };
    if (recordable && ultimas.colacion == numero_ && ultimas.desde == desde && ultimas.cuantas == cuantas &&
        comoUltimas()) {
        std::copy(ultimas.palabras.begin(), ultimas.palabras.begin() + static_cast<std::ptrdiff_t>(cuantas), palabras);
        return true;
    }
    thread_local std::string sinGuiones;
    sinGuiones.resize(static_cast<size_t>(texto.size()));
    char* fin = sinGuiones.data();
    for (char ch : texto)
        if (ch != '-' && ch != '\'')
            *fin++ = ch;
    const std::string_view t(sinGuiones.data(), static_cast<size_t>(fin - sinGuiones.data()));
    // ICU makes each part from the text's start, so the bytes before `desde` come in the same call.
    // The words of a beginning are the whole text's while its key's primary weights fill them: a
    // character weighs a byte or more, so a beginning as long as the bytes asked for mostly does.
    // Primary weights hold no byte 1, which ends that level.
    size_t hecho = std::min(t.size(), pedidos);
    while (hecho < t.size() && !corte_[static_cast<unsigned char>(t[hecho])])
        ++hecho;
    // A beginning may be cut only where the whole text could.
    if (!entero && hecho == t.size())
        return false;
    int32_t n = 0;
    for (;;) {
        const Ancho u(QByteArrayView(t.data(), static_cast<qsizetype>(hecho)), false);
        UCharIterator it;
        uiter_setString(&it, u.Datos(), u.Largo());
        uint32_t estado[2] = {0, 0};
        UErrorCode error = U_ZERO_ERROR;
        n = ucol_nextSortKeyPart(colador_, &it, estado, parte, static_cast<int32_t>(pedidos), &error);
        if (U_FAILURE(error))
            n = 0;
        if (hecho == t.size() || (n == static_cast<int32_t>(pedidos) && std::memchr(parte, 1, pedidos) == nullptr))
            break;
        if (!entero)
            return false;
        hecho = t.size();
    }
    const std::string_view clave(reinterpret_cast<const char*>(parte), static_cast<size_t>(std::max(n, 0)));
    for (size_t w = 0; w < cuantas; ++w)
        palabras[w] = PrefijoClave(clave, desde + w * 8);
    if (recordable) {
        ultimas.colacion = numero_;
        ultimas.desde = desde;
        ultimas.cuantas = cuantas;
        ultimas.hecho.assign(t.substr(0, hecho));
        ultimas.entero = hecho == t.size();
        std::copy(palabras, palabras + cuantas, ultimas.palabras.begin());
    }
    return true;
}

std::optional<int> Colacion::CompararOrdenDePrincipios(std::initializer_list<Parte> a,
                                                       std::initializer_list<Parte> b) const {
    return OrdenPorTabla(a, b, false);
}

namespace {

// A text given in parts, read a byte at a time, each through its part's map; hyphens and apostrophes
// left out.
class Lectura {
public:
    // The parts live as long as the call that reads them.
    Lectura(const Colacion::Parte* desde, const Colacion::Parte* hasta) : parte_(desde), fin_(hasta) { Saltar(); }
    bool Hay() const { return parte_ != fin_; }
    char Byte() const {
        const char ch = parte_->texto[k_];
        return parte_->mapa ? static_cast<char>((*parte_->mapa)[static_cast<unsigned char>(ch)]) : ch;
    }
    void Avanzar() {
        ++k_;
        Saltar();
    }

private:
    void Saltar() {
        for (; parte_ != fin_; ++parte_, k_ = 0) {
            for (; k_ < parte_->texto.size(); ++k_)
                if (parte_->texto[k_] != '-' && parte_->texto[k_] != '\'')
                    return;
        }
    }
    const Colacion::Parte* parte_;
    const Colacion::Parte* fin_;
    qsizetype k_ = 0;
};

} // namespace

// The texts' primary weights by table, side by side, hyphens and apostrophes left out: the first
// that differ order them, where each of the two may be cut from what follows it; an end weighs
// least. Nothing where the table cannot tell, or the weights are all equal and the other levels do.
std::optional<int> Colacion::OrdenPorTabla(std::initializer_list<Parte> a, std::initializer_list<Parte> b,
                                           bool enteros) const {
    constexpr int Fin = -1;
    constexpr int Desconocido = -2;
    // The next byte that weighs, the cursor on it.
    const auto siguiente = [this](Lectura& t) {
        for (; t.Hay(); t.Avanzar()) {
            const quint16 p = primario_[static_cast<unsigned char>(t.Byte())];
            if (p == NoSimple)
                return Desconocido;
            if (p != Ignorable)
                return static_cast<int>(p);
        }
        return Fin;
    };
    // Whether what follows the cursor may be cut from it; beginnings go on unseen, their ends tell nothing.
    const auto suelto = [this, enteros](Lectura t) {
        t.Avanzar();
        return t.Hay() ? corte_[static_cast<unsigned char>(t.Byte())] : enteros;
    };
    Lectura la(a.begin(), a.end());
    Lectura lb(b.begin(), b.end());
    for (;; la.Avanzar(), lb.Avanzar()) {
        const int pa = siguiente(la);
        const int pb = siguiente(lb);
        if (pa == Desconocido || pb == Desconocido || (pa == Fin && pb == Fin) ||
            (!enteros && (pa == Fin || pb == Fin)))
            return std::nullopt;
        if (pa == pb)
            continue;
        if ((pa != Fin && !suelto(la)) || (pb != Fin && !suelto(lb)))
            return std::nullopt;
        return pa < pb ? -1 : 1;
    }
}

qsizetype Colacion::Corte(QByteArrayView a, QByteArrayView b, bool sinGuiones) const {
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype c = 0;
    for (quint64 x = 0, y = 0; c + 8 <= n; c += 8) { // eight bytes at a time, then one by one
        std::memcpy(&x, a.data() + c, 8);
        std::memcpy(&y, b.data() + c, 8);
        if (x != y)
            break;
    }
    while (c < n && a[c] == b[c])
        ++c;
    const auto cabe = [&](QByteArrayView t) { return c == t.size() || Cortable(t[c], sinGuiones); };
    while (c > 0 && !(cabe(a) && cabe(b)))
        --c;
    return c;
}

int Colacion::CompararOrden(const QByteArray& a, const QByteArray& b) const {
    const qsizetype corte = Corte(a, b, true);
    if (const std::optional<int> r =
            OrdenPorTabla({{QByteArrayView(a).sliced(corte)}}, {{QByteArrayView(b).sliced(corte)}}, true))
        return *r;
    const Ancho ua(a, true, corte);
    const Ancho ub(b, true, corte);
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

void Colacion::ClaveCompletaEn(const QByteArray& texto, QByteArray& destino) const {
    const Ancho u(texto, false);
    uint8_t local[512];
    const int32_t n =
        ucol_getSortKey(colador_, reinterpret_cast<const UChar*>(u.Texto()), u.Largo(), local, sizeof local);
    if (n > static_cast<int32_t>(sizeof local))
        destino.append(ClaveUtf16(u.Texto(), u.Largo()));
    else if (n > 1)
        destino.append(reinterpret_cast<const char*>(local), n - 1); // without the final zero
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
    const qsizetype corte = Corte(a, b, false);
    const Ancho ua(a, false, corte);
    const Ancho ub(b, false, corte);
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
