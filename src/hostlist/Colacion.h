#pragma once

#include <QByteArray>

#include <memory>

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

    // Sort key of the text with hyphens and apostrophes removed: memcmp order of these keys is the
    // primary order; equal keys fall back to Comparar.
    QByteArray ClaveOrden(const QByteArray& texto) const;
    // Full collation of the whole texts (<0, 0, >0), hyphens and apostrophes included.
    int Comparar(const QByteArray& a, const QByteArray& b) const;

    // LC_ALL, LC_COLLATE or LANG as an ICU locale id; empty for C, POSIX or unset.
    static QByteArray LocaleDelEntorno();

private:
    UCollator* colador_ = nullptr;
};
