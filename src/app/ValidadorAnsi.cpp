/*
 * Answers Acceptable or Invalid, never Intermediate, so a line edit refuses the offending input at
 * once.
 */
#include "app/ValidadorAnsi.h"

#include "hostlist/Ansi.h"

QValidator::State ValidadorAnsi::validate(QString& texto, int&) const {
    return RepresentableEnAnsi(texto) ? Acceptable : Invalid;
}
