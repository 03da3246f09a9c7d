#include "Colacion.h"

#include "Ansi.h"

#include <QVarLengthArray>

#include <unicode/ucol.h>

#include <cstdlib>
#include <stdexcept>

namespace {

using Utf16 = QVarLengthArray<UChar, 256>;

// Windows-1252 bytes to UTF-16, optionally without hyphens and apostrophes.
void AUtf16(const QByteArray& texto, bool sinGuiones, Utf16& out) {
    const QString u = AnsiAUnicode(texto);
    out.clear();
    out.reserve(u.size());
    for (QChar c : u) {
        if (sinGuiones && (c == u'-' || c == u'\''))
            continue;
        out.append(c.unicode());
    }
}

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
}

Colacion::~Colacion() { ucol_close(colador_); }

QByteArray Colacion::ClaveOrden(const QByteArray& texto) const {
    Utf16 u;
    AUtf16(texto, true, u);
    QByteArray clave(static_cast<qsizetype>(u.size()) * 4 + 16, Qt::Uninitialized);
    auto* destino = reinterpret_cast<uint8_t*>(clave.data());
    int32_t n = ucol_getSortKey(colador_, u.constData(), static_cast<int32_t>(u.size()), destino,
                                static_cast<int32_t>(clave.size()));
    if (n > clave.size()) {
        clave.resize(n);
        n = ucol_getSortKey(colador_, u.constData(), static_cast<int32_t>(u.size()),
                            reinterpret_cast<uint8_t*>(clave.data()), n);
    }
    clave.resize(n > 0 ? n - 1 : 0); // without the terminating zero
    return clave;
}

int Colacion::Comparar(const QByteArray& a, const QByteArray& b) const {
    Utf16 ua, ub;
    AUtf16(a, false, ua);
    AUtf16(b, false, ub);
    return ucol_strcoll(colador_, ua.constData(), static_cast<int32_t>(ua.size()), ub.constData(),
                        static_cast<int32_t>(ub.size()));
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
