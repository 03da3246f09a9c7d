// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/EInOutError.h"
#include "hostlist/FicheroTexto.h"
#include "hostlist/Registros.h"
#include "hostlist/RegistrosDeTexto.h"
#include "support/ApoyoPruebas.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Collects lines until Eof, so a test can compare a whole input with one expected list. Input
// without lines gives an empty list, and a final CR LF adds no empty line at the end.
QList<QByteArray> TodasLasLineas(LectorTexto& lector) {
    QList<QByteArray> r;
    while (!lector.Eof())
        r << lector.LeerLinea();
    return r;
}

// Cerrar is what puts the new content in place: a writer destroyed without it leaves the old file
// as it was. An empty list still creates or empties the file.
void Escribir(const QString& ruta, const QList<QByteArray>& lineas) {
    EscritorTexto w(ruta);
    for (const QByteArray& l : lineas)
        w.EscribirLinea(l);
    w.Cerrar();
}

// The records as the loader takes them from a reader, each part's first numbered as they follow.
std::vector<Entrada> RegistrosPorPartes(LectorTexto& lector, size_t minimoPorParte) {
    const RegistrosDeTexto texto(lector, minimoPorParte);
    std::vector<Entrada> r;
    // Each part must start at the number of records gathered so far, and the total must equal
    // Cuenta. On a mismatch the result is an empty list, which differs from any non-empty list the
    // caller expects.
    for (size_t h = 0; h < texto.Partes(); ++h) {
        if (texto.PrimeroDe(h) != r.size())
            return {};
        RegistrosDeTexto::Recorrido recorrido = texto.Recorrer(h);
        RegistroVista v;
        while (recorrido.Siguiente(v))
            r.push_back({v.nombre.toByteArray(), v.ip.toByteArray(), v.tipo.toByteArray()});
    }
    return texto.Cuenta() == r.size() ? r : std::vector<Entrada>{};
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table from which
// its namesake fetches one row per run. The tests share no members: each one that touches the disk
// makes its own DirectorioTemporal first and then uses names relative to the current directory.
class PruebaFicheroTexto : public QObject {
    Q_OBJECT
private slots:
    void lectura_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QByteArray>>("lineas");

        // Holds the 128 byte values from 0x80 to 0xFF once each, to show that no text decoding
        // alters them. The counter is an int because a char could not reach 256.
        QByteArray altos;
        for (int b = 128; b < 256; ++b)
            altos.append(static_cast<char>(b));
        const QByteArray l300(300, 'n');
        const QByteArray l1M(1 << 20, 'x');

        QTest::newRow("fichero vacío") << QByteArray() << QList<QByteArray>{};
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QList<QByteArray>{"a", "b"};
        QTest::newRow("solo CR") << QByteArray("a\rb\r") << QList<QByteArray>{"a", "b"};
        QTest::newRow("solo LF es una línea") << QByteArray("a\nb\n") << QList<QByteArray>{"a\nb\n"};
        QTest::newRow("LF antes de CR es un carácter") << QByteArray("a\n\rb") << QList<QByteArray>{"a\n", "b"};
        // The first CR LF ends "a", and the second LF belongs to the next line, giving "\nb". The
        // CR after b ends that line, the following CR LF ends an empty one, and "c" runs to the
        // end of the input.
        QTest::newRow("un LF por CR") << QByteArray("a\r\n\nb\r\r\nc") << QList<QByteArray>{"a", "\nb", "", "c"};
        QTest::newRow("sin fin de línea final") << QByteArray("a\r\nb") << QList<QByteArray>{"a", "b"};
        QTest::newRow("líneas vacías") << QByteArray("\r\n\r\nx\r\n") << QList<QByteArray>{"", "", "x"};
        // Ctrl-Z ends the text, but what precedes it on its line still counts, so "b" is a line
        // and "c" and "d" are not. The octal escape matters: a hexadecimal one would take the
        // following c as another digit.
        QTest::newRow("Ctrl-Z en una línea") << QByteArray("a\r\nb\032c\r\nd\r\n") << QList<QByteArray>{"a", "b"};
        QTest::newRow("Ctrl-Z tras CR LF") << QByteArray("a\r\n\x1a") << QList<QByteArray>{"a"};
        // The CR has already ended the line, so Ctrl-Z leaves nothing behind it and the LF is not
        // read.
        QTest::newRow("Ctrl-Z entre CR y LF") << QByteArray("a\r\x1a\n") << QList<QByteArray>{"a"};
        QTest::newRow("Ctrl-Z al principio") << QByteArray("\032a\r\nb\r\n") << QList<QByteArray>{};
        // The length is given because a QByteArray built from a plain literal would stop at the
        // NUL and hold just "a".
        QTest::newRow("NUL conservado") << QByteArray("a\0b\r\n", 5) << QList<QByteArray>{QByteArray("a\0b", 3)};
        QTest::newRow("bytes 128-255 conservados") << altos + "\r\n" << QList<QByteArray>{altos};
        QTest::newRow("300 caracteres") << l300 + "\r\nip\r\n" << QList<QByteArray>{l300, "ip"};
        QTest::newRow("línea de 1 MB") << "a\r\n" + l1M << QList<QByteArray>{"a", l1M};
        // Read in pieces on several threads: lines and CR LF pairs cross where the pieces meet.
        QByteArray grande;
        QList<QByteArray> lineasGrande;
        // Whole records, so that a line after them begins a record of its own.
        for (int i = 0; grande.size() < (qsizetype{17} << 20) || lineasGrande.size() % 3 != 0; ++i) {
            // The last byte is outside ASCII, so the big input also checks that high bytes
            // survive.
            lineasGrande << "servidor-" + QByteArray::number(i) + "-\xf1";
            grande += lineasGrande.back() + (i % 5 == 0 ? "\r" : "\r\n");
        }
        QTest::newRow("17 MB") << grande << lineasGrande;
        // The line count is a multiple of three here, so "fin" opens a new record whose other two
        // fields are empty.
        QTest::newRow("17 MB, the last line unended") << grande + "fin" << (QList<QByteArray>(lineasGrande) << "fin");
        // 400000 leaves a remainder of 1 when divided by 3, so the last record before Ctrl-Z has
        // one line and two empty fields.
        QList<QByteArray> hastaCtrlZ = lineasGrande.mid(0, 400000);
        QTest::newRow("17 MB, Ctrl-Z inside")
            << grande.left(grande.indexOf(lineasGrande[400000] + "\r")) + "\x1a\r\n" + grande << hastaCtrlZ;
    }
    // The same bytes read from memory and from a file give the same lines; past the end, lines read
    // empty. Read as records all at once, cut into parts at any place, they are the lines three by
    // three, the last record filled up with empty lines: the loader's rules are the reader's.
    void lectura() {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QByteArray>, lineas);

        std::vector<Entrada> registros;
        // value() gives an empty array past the end of the list, where at() would assert. Two
        // lines "a" and "b" thus make the single record {"a", "b", ""}.
        for (qsizetype i = 0; i < lineas.size(); i += 3)
            registros.push_back({lineas.value(i), lineas.value(i + 1), lineas.value(i + 2)});
        // The smaller the minimum, the more cuts the input allows, and the records must be the
        // same wherever they fall. Each pass needs a new reader, as the previous one is left at
        // Eof.
        for (const size_t minimoPorHilo : {size_t{1}, size_t{3}, size_t{1} << 20}) {
            LectorTexto todo = LectorTexto::DesdeBytes(bytes);
            QVERIFY(LeerRegistros(todo, minimoPorHilo) == registros);
            QVERIFY(todo.Eof());
        }

        LectorTexto enMemoria = LectorTexto::DesdeBytes(bytes);
        QCOMPARE(TodasLasLineas(enMemoria), lineas);
        QCOMPARE(enMemoria.LeerLinea(), QByteArray());
        QVERIFY(enMemoria.Eof());

        DirectorioTemporal dir;
        EscribirBytes("t.txt", bytes);
        // A big file's line ends are counted as it is read: the cut follows those counts.
        for (const size_t minimoPorHilo : {size_t{3}, size_t{1} << 20}) {
            LectorTexto todo("t.txt");
            QVERIFY(RegistrosPorPartes(todo, minimoPorHilo) == registros);
        }
        LectorTexto deFichero("t.txt");
        QCOMPARE(TodasLasLineas(deFichero), lineas);
        QCOMPARE(deFichero.LeerLinea(), QByteArray());
        QCOMPARE(deFichero.LeerLinea(), QByteArray());
        QVERIFY(deFichero.Eof());
    }

    void escrituraConCRLFTrasCadaLinea() {
        DirectorioTemporal dir;
        const QByteArray larga(200000, '\xe9'); // longer than the write buffer
        const QList<QByteArray> lineas{"srv1", "10.0.0.1", "", larga, "caf\xe9"};
        EscribirBytes("t.txt", "old content that is longer than nothing");
        Escribir("t.txt", lineas);
        QCOMPARE(LeerBytes("t.txt"), LineasCRLF({"srv1", "10.0.0.1", "", larga, "caf\xe9"}));

        LectorTexto lector("t.txt");
        QCOMPARE(TodasLasLineas(lector), lineas);

        Escribir("t.txt", {});
        QVERIFY(QFile::exists("t.txt"));
        QCOMPARE(QFileInfo("t.txt").size(), 0);
        // QDir::Hidden makes the listing include dot files, so a leftover temporary file would
        // show up whatever its name.
        QCOMPARE(QDir(".").entryList(QDir::Files | QDir::Hidden), QStringList{"t.txt"});
    }

    void sinCerrarNoTocaElFichero() {
        DirectorioTemporal dir;
        EscribirBytes("t.txt", "old\r\n");
        {
            EscritorTexto w("t.txt");
            // Each line takes 34 bytes plus CR LF, 720000 bytes in all, so data has left the
            // buffer before the writer is destroyed unclosed.
            for (int i = 0; i < 20000; ++i)
                w.EscribirLinea("new line that goes past the buffer");
        }
        QCOMPARE(LeerBytes("t.txt"), QByteArray("old\r\n"));
        QCOMPARE(QDir(".").entryList(QDir::Files | QDir::Hidden), QStringList{"t.txt"});
    }

    void conservaLosPermisos() {
        DirectorioTemporal dir;
        EscribirBytes("t.txt", "old\r\n");
        const auto permisos = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions("t.txt", permisos));
        Escribir("t.txt", {"new"});
        // On Unix, Qt also reports the current user's rights in the User flags. They were not part
        // of the permissions set, so they are masked out before comparing.
        QCOMPARE(QFile::permissions("t.txt") & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), permisos);
    }

    void mensajes_data() {
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("ENOENT") << ENOENT << "File not found";
        QTest::newRow("EACCES") << EACCES << "File access denied";
        QTest::newRow("EPERM") << EPERM << "File access denied";
        QTest::newRow("EROFS") << EROFS << "File access denied";
        QTest::newRow("EISDIR") << EISDIR << "File access denied";
        QTest::newRow("ENOSPC") << ENOSPC << "Disk full";
        QTest::newRow("EDQUOT") << EDQUOT << "Disk full";
        // The cast matches the int column, since Qt Test checks that the type of each value is
        // exactly that of its column.
        QTest::newRow("tras el final") << int(EInOutError::LecturaTrasFin) << "Read beyond end of file";
        // Codes without a text of their own fall back to "I/O error" and the number, which is 5
        // for EIO and 27 for EFBIG on Linux.
        QTest::newRow("EIO") << EIO << "I/O error 5";
        QTest::newRow("EFBIG") << EFBIG << "I/O error 27";
    }
    void mensajes() {
        QFETCH(int, codigo);
        QFETCH(QString, mensaje);
        const EInOutError e(codigo);
        QCOMPARE(QString::fromStdString(e.what()), mensaje);
        QCOMPARE(e.Codigo(), codigo);
    }

    void fallosReales() {
        DirectorioTemporal dir;
        QCOMPARE(MensajeDe([] { LectorTexto l("missing.dat"); }), "File not found");
        QCOMPARE(MensajeDe([] { Escribir("no/such/dir.dat", {"x"}); }), "File not found");

        QVERIFY(QDir(".").mkdir("IP_Data.dat"));
        QCOMPARE(MensajeDe([] { LectorTexto l("IP_Data.dat"); }), "File access denied");
        QCOMPARE(MensajeDe([] { Escribir("IP_Data.dat", {"x"}); }), "File access denied");
        QVERIFY(QFileInfo("IP_Data.dat").isDir());

        // A file the kernel refuses to read: the failure comes from the read, not the open.
        QCOMPARE(MensajeDe([] { LectorTexto l("/proc/self/mem"); }), "I/O error 5");
    }

    void soloLectura() {
        DirectorioTemporal dir;
        // Permission bits do not hold root back, so the refusals below can only be seen as an
        // ordinary user.
        ComoUsuarioCorriente usuario;
        QVERIFY(usuario.Listo());
        EscribirBytes("t.txt", "old\r\n");
        QVERIFY(QFile::setPermissions("t.txt", QFile::ReadOwner | QFile::ReadUser));
        // Write permission on the file itself counts, even though the directory would allow a new
        // file to be renamed over it.
        QCOMPARE(MensajeDe([] { Escribir("t.txt", {"new"}); }), "File access denied");
        QCOMPARE(LeerBytes("t.txt"), QByteArray("old\r\n"));

        QVERIFY(QFile::setPermissions("t.txt", QFile::WriteOwner | QFile::WriteUser));
        QCOMPARE(MensajeDe([] { LectorTexto l("t.txt"); }), "File access denied");

        // A writable file in a directory that may not be written: no new file can be made beside it,
        // so the file is written in place.
        QVERIFY(
            QFile::setPermissions("t.txt", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser));
        const QString carpeta = QDir::currentPath();
        QVERIFY(QFile::setPermissions(carpeta, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser));
        // The message is kept and compared only after the directory is writable again. A failing
        // QCOMPARE returns at once, which would leave a directory whose contents cannot be
        // deleted.
        const QString mensaje = MensajeDe([] { Escribir("t.txt", {"new"}); });
        QFile::setPermissions(carpeta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                                           QFile::WriteUser | QFile::ExeUser);
        QCOMPARE(mensaje, "(no error)");
        QCOMPARE(LeerBytes("t.txt"), QByteArray("new\r\n"));
    }

    // The write fails part-way (here on a size limit, as it would on a full disk); the old file stays.
    void fallaAMitadYElViejoQueda() {
        DirectorioTemporal dir;
        const QByteArray viejo = LineasCRLF({"srv1", "10.0.0.1", "Web"});
        EscribirBytes("t.txt", viejo);
        QString mensaje;
        {
            // The loop writes 10000 lines of 29 bytes with their ends, 290000 bytes, so the limit
            // is hit well before Cerrar. The block lifts the limit before the checks run.
            LimiteTamano limite(100000);
            mensaje = MensajeDe([] {
                EscritorTexto w("t.txt");
                for (int i = 0; i < 10000; ++i)
                    w.EscribirLinea("a line of some thirty bytes");
                w.Cerrar();
            });
        }
        QCOMPARE(mensaje, QString("I/O error %1").arg(EFBIG));
        QCOMPARE(LeerBytes("t.txt"), viejo);
        QCOMPARE(QDir(".").entryList(QDir::Files | QDir::Hidden), QStringList{"t.txt"});

        // Failing in the last flush, at Cerrar.
        {
            LimiteTamano limite(10);
            mensaje = MensajeDe([] { Escribir("t.txt", {"a line longer than ten bytes"}); });
        }
        QCOMPARE(mensaje, QString("I/O error %1").arg(EFBIG));
        QCOMPARE(LeerBytes("t.txt"), viejo);
    }
};

// The guiless main creates a QCoreApplication, so the tests need no display. The moc file is
// included below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(PruebaFicheroTexto)
#include "tst_ficherotexto.moc"
