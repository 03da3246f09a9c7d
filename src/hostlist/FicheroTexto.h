// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/FirmaFichero.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <limits>
#include <utility>
#include <vector>

// The bytes of `descriptor` from where it stands until the system says the file ends, `maximo` and
// one more at the most: a size a network client cached (`tamano`) is only a first guess. Throws
// EInOutError.
QByteArray LeerDescriptor(int descriptor, qint64 tamano, const QString& ruta,
                          qsizetype maximo = std::numeric_limits<qsizetype>::max() - 1);

// Reads a text file by the data file's rules: a line ends at CR, an LF right after the CR belongs
// to that line end, Ctrl-Z (26) ends the file, a line read past the end is empty.
class LectorTexto {
public:
    explicit LectorTexto(const QString& ruta); // throws EInOutError
    // Reads from bytes already in memory (fuzzing, tests).
    static LectorTexto DesdeBytes(QByteArray contenido);

    bool Eof() const;
    QByteArray LeerLinea();
    // Everything not read yet, up to the end of the text; the reader is then at its end. The bytes
    // live as long as the reader.
    QByteArrayView TomarResto();
    // Every byte read, shared: what TomarResto gave lives as long as this does.
    QByteArray Bytes() const { return datos_; }
    // The same, taken from the reader, which holds none after it and is at its end (take Hash()
    // first): whoever keeps them is their one owner, free to write into them.
    QByteArray TomarBytes();

    // The line ends of a big file, counted as it was read: the CRs in each stretch of TramoCR bytes of
    // Bytes(), taken from the reader (which holds none after). Empty where they were not counted.
    static constexpr size_t TramoCR = 64 * 1024;
    std::vector<quint32> TomarCRs() { return std::move(crs_); }

    // The file the bytes came from, as it stood when they had been read.
    const FirmaFichero& Firma() const { return firma_; }
    // Of every byte read, past a Ctrl-Z too.
    size_t Hash() const { return HashContenido(datos_.constData(), datos_.size()); }

private:
    LectorTexto() = default;
    void LeerHastaElFin(int descriptor, qint64 tamano, const QString& ruta); // throws EInOutError
    QByteArray datos_;
    std::vector<quint32> crs_;
    FirmaFichero firma_;
    qsizetype pos_ = 0;
    qsizetype fin_ = 0; // the physical end or the first Ctrl-Z
};

// Writes a text file with CR LF after every line. The new content goes to a file beside the target
// and replaces it on Cerrar, so a failure leaves the old file whole. Where no file can be made beside
// it (a folder that may not be written), or none may replace it (another's file in a sticky folder),
// a writable file is written in place, as the program always could: then the new size is reserved
// first, so a full disk fails before any byte is overwritten.
class EscritorTexto {
public:
    explicit EscritorTexto(const QString& ruta); // throws EInOutError
    ~EscritorTexto();                            // without Cerrar the target is left untouched
    EscritorTexto(const EscritorTexto&) = delete;
    EscritorTexto& operator=(const EscritorTexto&) = delete;

    void EscribirLinea(const QByteArray& linea);
    // Bytes already laid out as lines, written as they stand in one go.
    void EscribirBytes(QByteArrayView bytes);
    void Cerrar(); // throws EInOutError

    // After Cerrar: the file written, from the descriptor that wrote it.
    const FirmaFichero& Firma() const { return firma_; }

private:
    void Volcar();                                         // throws EInOutError
    void EscribirTodo(const char* datos, qsizetype largo); // throws EInOutError
    void CerrarEnSuSitio();
    [[noreturn]] void Fallar(int codigo);

    QString destino_;  // the target, symbolic links followed
    QString temporal_; // the new file beside it; empty when writing in place
    int descriptor_ = -1;
    bool enSuSitio_ = false;
    bool cerrado_ = false;
    QByteArray buffer_; // in place, everything until Cerrar
    FirmaFichero firma_;
};

// Removes what interrupted saves of `ruta` left beside it: files named as EscritorTexto names its new
// files, and not written for `edadMinimaMs`. Nothing else, whatever its name looks like.
void QuitarRestosDeGuardado(const QString& ruta, qint64 edadMinimaMs = 60000);

// The inode number the folder's listing gives the file at `ruta`, 0 when it gives none (not there,
// or a filesystem that leaves it unknown). A network client may keep a name bound to the file it
// named before another machine replaced it, and open that one; its listing comes from the server,
// and binds the name afresh where the client can (FUSE's readdirplus).
quint64 InodoListado(const QString& ruta);
