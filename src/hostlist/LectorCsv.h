// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

// Records of a CSV text by RFC 4180: fields split at the separator; a field that begins with a
// double quote runs to the matching quote and may hold the separator, doubled quotes and line breaks.
// A record ends at CR LF, LF or CR outside quotes. Works on the bytes, so any ASCII-compatible
// encoding reads the same.
//
// A quote never closed before the text ends would take all the rest into one field: that record is
// given as broken instead, and reading goes on at the line after the one where the quote opened.
class LectorCsv {
public:
    struct Campo {
        QByteArray texto;
        bool entrecomillado = false;
    };

    LectorCsv(QByteArrayView texto, char separador) : texto_(texto), separador_(separador) {}

    bool Fin() const { return pos_ >= texto_.size(); }
    std::vector<Campo> SiguienteRegistro();
    // The record last read had a quote never closed: its fields are not to be used.
    bool Roto() const { return roto_; }

    // A cell a spreadsheet would take for a formula: one beginning, after any apostrophes, with '=',
    // '+', '-', '@', a tab or a CR. Written out behind one more apostrophe, which reading takes off.
    static bool PareceFormula(QByteArrayView celda);

private:
    QByteArrayView texto_;
    char separador_;
    qsizetype pos_ = 0;
    bool roto_ = false;
};
