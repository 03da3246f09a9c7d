#include "hostlist/Colacion.h"

#include "hostlist/Ansi.h"

#include <unicode/ucol.h>

#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <string>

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
}

Colacion::~Colacion() {
    ucol_close(colador_);
}

std::unique_ptr<Colacion> Colacion::Clonar() const {
    UErrorCode estado = U_ZERO_ERROR;
    UCollator* copia = ucol_clone(colador_, &estado);
    if (U_FAILURE(estado) || !copia)
        throw std::runtime_error("ICU collator unavailable");
    return std::unique_ptr<Colacion>(new Colacion(copia));
}

QByteArray Colacion::ClaveOrden(const QByteArray& texto) const {
    thread_local std::string clave;
    clave.clear();
    ClaveOrdenEn(texto, clave);
    return QByteArray(clave.data(), static_cast<qsizetype>(clave.size()));
}

size_t Colacion::ClaveOrdenEn(const QByteArray& texto, std::string& destino) const {
    // Most keys fit the stack; hyphens and apostrophes are left out as the text is widened.
    char16_t local[256];
    std::u16string largo;
    char16_t* u = local;
    if (texto.size() > qsizetype(std::size(local))) {
        largo.resize(static_cast<size_t>(texto.size()));
        u = largo.data();
    }
    int32_t n = 0;
    for (char ch : texto) {
        if (ch == '-' || ch == '\'')
            continue;
        u[n++] = CaracterAnsi(ch);
    }
    const auto* fuente = reinterpret_cast<const UChar*>(u);
    const size_t inicio = destino.size();
    uint8_t pila[512];
    const int32_t tam = ucol_getSortKey(colador_, fuente, n, pila, sizeof pila);
    if (tam <= 0)
        return 0;
    if (tam <= static_cast<int32_t>(sizeof pila)) {
        destino.append(reinterpret_cast<const char*>(pila), static_cast<size_t>(tam - 1)); // without the final zero
    } else {
        destino.resize(inicio + static_cast<size_t>(tam));
        ucol_getSortKey(colador_, fuente, n, reinterpret_cast<uint8_t*>(destino.data() + inicio), tam);
        destino.resize(inicio + static_cast<size_t>(tam - 1));
    }
    return destino.size() - inicio;
}

QByteArray Colacion::ClaveCompleta(const QByteArray& texto) const {
    const QString u = AnsiAUnicode(texto);
    return ClaveUtf16(reinterpret_cast<const char16_t*>(u.utf16()), static_cast<int32_t>(u.size()));
}

QByteArray Colacion::ClaveUtf16(const char16_t* texto, int32_t largo) const {
    const auto* fuente = reinterpret_cast<const UChar*>(texto);
    uint8_t local[512];
    int32_t n = ucol_getSortKey(colador_, fuente, largo, local, sizeof local);
    if (n <= static_cast<int32_t>(sizeof local))
        return QByteArray(reinterpret_cast<const char*>(local), n > 0 ? n - 1 : 0); // without the final zero
    QByteArray clave(n, Qt::Uninitialized);
    ucol_getSortKey(colador_, fuente, largo, reinterpret_cast<uint8_t*>(clave.data()), n);
    clave.chop(1);
    return clave;
}

int Colacion::CompararUtf16(const QString& a, const QString& b) const {
    return ucol_strcoll(colador_, reinterpret_cast<const UChar*>(a.utf16()), static_cast<int32_t>(a.size()),
                        reinterpret_cast<const UChar*>(b.utf16()), static_cast<int32_t>(b.size()));
}

int Colacion::Comparar(const QByteArray& a, const QByteArray& b) const {
    return CompararUtf16(AnsiAUnicode(a), AnsiAUnicode(b));
}

QByteArray Colacion::LocaleDelEntorno() {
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
