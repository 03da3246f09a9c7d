#pragma once

#include <stdexcept>
#include <string>

// A failed open, read, write or close of a text file. The message names the failure the way the
// stored program's users know it: "File not found", "File access denied", "Disk full",
// "Read beyond end of file", otherwise "I/O error N" with the system's error number.
class EInOutError : public std::runtime_error {
public:
    static constexpr int LecturaTrasFin = -1; // reading past the end of a file

    explicit EInOutError(int codigoSistema);
    int Codigo() const { return codigo_; }
    static std::string MensajePara(int codigoSistema);

private:
    int codigo_;
};
