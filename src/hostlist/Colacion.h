#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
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
    // Sort key of the whole text: the byte order of these keys is the order of Comparar.
    QByteArray ClaveCompleta(const QByteArray& texto) const;
    // Full collation of the whole texts, hyphens and apostrophes included.
    int Comparar(const QByteArray& a, const QByteArray& b) const;

    // LC_ALL, LC_COLLATE or LANG as an ICU locale id; empty for C, POSIX or unset.
    static QByteArray LocaleDelEntorno();

private:
    explicit Colacion(UCollator* colador) : colador_(colador) {}
    int CompararUtf16(const QString& a, const QString& b) const;
    QByteArray ClaveUtf16(const char16_t* texto, int32_t largo) const;

    UCollator* colador_ = nullptr;
};
