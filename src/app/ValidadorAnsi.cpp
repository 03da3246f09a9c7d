#include "ValidadorAnsi.h"

#include "Ansi.h"

QValidator::State ValidadorAnsi::validate(QString& texto, int&) const {
    return RepresentableEnAnsi(texto) ? Acceptable : Invalid;
}
