// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

// Records of a CSV text by RFC 4180: fields split at the separator; a field that begins with a
// double quote runs to the matching quote and may hold the separator, doubled quotes and line breaks.
// A record ends at CR LF, LF or CR outside quotes. Works on the bytes, so any ASCII-compatible
// encoding reads the same.
class LectorCsv {
public:
    struct Campo {
        QByteArray texto;
        bool entrecomillado = false;
    };

    LectorCsv(QByteArrayView texto, char separador) : texto_(texto), separador_(separador) {}

    bool Fin() const { return pos_ >= texto_.size(); }
    std::vector<Campo> SiguienteRegistro();

private:
    QByteArrayView texto_;
    char separador_;
    qsizetype pos_ = 0;
};
