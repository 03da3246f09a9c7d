// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/LectorCsv.h"

// Reads one record from pos_ and leaves it at the next record's start. Each pass of the outer loop
// adds one field, even an empty one, so a blank line gives a single empty field.
std::vector<LectorCsv::Campo> LectorCsv::SiguienteRegistro() {
    std::vector<Campo> campos;
    const qsizetype n = texto_.size();
    for (;;) {
        Campo campo;
        if (pos_ < n && texto_[pos_] == '"') {
            campo.entrecomillado = true;
            ++pos_;
            // A quote never closed takes the rest of the text.
            while (pos_ < n) {
                const char c = texto_[pos_++];
                if (c != '"') {
                    campo.texto.append(c);
                } else if (pos_ < n && texto_[pos_] == '"') {
                    campo.texto.append('"');
                    ++pos_;
                } else {
                    break;
                }
            }
        }
        // Unquoted text, or what a sloppy writer left after the closing quote.
        while (pos_ < n && texto_[pos_] != separador_ && texto_[pos_] != '\r' && texto_[pos_] != '\n')
            campo.texto.append(texto_[pos_++]);
        campos.push_back(std::move(campo));
        if (pos_ >= n)
            return campos;
        const char c = texto_[pos_++];
        // The loop goes round even at the text's end, so "a," gives two fields, the second empty.
        if (c == separador_)
            continue;
        if (c == '\r' && pos_ < n && texto_[pos_] == '\n')
            ++pos_;
        return campos;
    }
}
