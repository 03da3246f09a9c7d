#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

class QSaveFile;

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

private:
    LectorTexto() = default;
    QByteArray datos_;
    qsizetype pos_ = 0;
    qsizetype fin_ = 0; // the physical end or the first Ctrl-Z
};

// Writes a text file with CR LF after every line. The new content goes to a file beside the target
// and replaces it on Cerrar, so a failure leaves the old file whole.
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

private:
    void Volcar(); // throws EInOutError

    std::unique_ptr<QSaveFile> fichero_;
    QString ruta_;
    QByteArray buffer_;
};
