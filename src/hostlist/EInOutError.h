// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <stdexcept>
#include <string>

// A failed open, read, write or close of a text file. The message names the failure the way the
// stored program's users know it: "File not found", "File access denied", "Disk full",
// "Read beyond end of file", otherwise "I/O error N" with the system's error number. The file's
// full path goes beside the message, so the error report can say which file it was.
class EInOutError : public std::runtime_error {
public:
    static constexpr int LecturaTrasFin = -1; // reading past the end of a file

    explicit EInOutError(int codigoSistema, const QString& ruta = {});
    int Codigo() const { return codigo_; }
    QString Ruta() const { return ruta_; } // absolute; empty when no file is known
    static std::string MensajePara(int codigoSistema);

private:
    int codigo_;
    QString ruta_;
};
