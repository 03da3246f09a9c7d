// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/LectorCsv.h"

// Reads one record per call, field by field, from `pos_`, and leaves `pos_` at the start of the
// next, so callers repeat it until Fin. Roto speaks of the last call alone. A blank line gives one
// empty field, and a line break at the end of the text adds no record.
std::vector<LectorCsv::Campo> LectorCsv::SiguienteRegistro() {
    std::vector<Campo> campos;
    const qsizetype n = texto_.size();
    roto_ = false;
    for (;;) {
        Campo campo;
        if (pos_ < n && texto_[pos_] == '"') {
            const qsizetype apertura = pos_;
            campo.entrecomillado = true;
            ++pos_;
            bool cerrado = false;
            while (pos_ < n) {
                const char c = texto_[pos_++];
                if (c != '"') {
                    campo.texto.append(c);
                } else if (pos_ < n && texto_[pos_] == '"') {
                    // Two quotes stand for one: "a""b" gives a"b.
                    campo.texto.append('"');
                    ++pos_;
                } else {
                    cerrado = true;
                    break;
                }
            }
            if (!cerrado) {
                // After such a scan no later field's quote can stay open, so the text is read at most twice.
                pos_ = apertura;
                while (pos_ < n && texto_[pos_] != '\r' && texto_[pos_] != '\n')
                    ++pos_;
                // The increment in the condition steps over a CR or LF alike; an LF after a CR is
                // then taken too.
                if (pos_ < n && texto_[pos_++] == '\r' && pos_ < n && texto_[pos_] == '\n')
                    ++pos_;
                roto_ = true;
                campos.push_back(std::move(campo));
                return campos;
            }
        }
        // Unquoted text, or what a sloppy writer left after the closing quote.
        while (pos_ < n && texto_[pos_] != separador_ && texto_[pos_] != '\r' && texto_[pos_] != '\n')
            campo.texto.append(texto_[pos_++]);
        // Text after a closing quote joins the field: "ab"c gives abc, still marked as quoted.
        campos.push_back(std::move(campo));
        if (pos_ >= n)
            return campos;
        const char c = texto_[pos_++];
        // Going round again even at the end of the text gives a trailing separator its empty last
        // field.
        if (c == separador_)
            continue;
        if (c == '\r' && pos_ < n && texto_[pos_] == '\n')
            ++pos_;
        return campos;
    }
}

bool LectorCsv::PareceFormula(QByteArrayView celda) {
    qsizetype i = 0;
    while (i < celda.size() && celda[i] == '\'')
        ++i;
    // Empty, or nothing but apostrophes.
    if (i == celda.size())
        return false;
    const char c = celda[i];
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}
