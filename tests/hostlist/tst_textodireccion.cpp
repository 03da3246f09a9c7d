// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/TextoDireccion.h"

#include <QTest>

// Checks that AnalizarDireccionIPv4 reads numeric IPv4 text, or refuses it, and that
// DireccionPunteada writes the result back as four decimal bytes. Qt Test pairs the slot ending in
// _data with the one of the same name and runs the latter once per row. Accepted rows come first,
// then mostly refused ones, many a single step past a limit that an accepted row just meets.
class PruebaTextoDireccion : public QObject {
    Q_OBJECT

private slots:
    // The numbers-and-dots notation a lookup takes as an address of its own, as inet_aton reads it.
    void analizarDireccion_data() {
        // Column names and types must match the QFETCH calls in analizarDireccion, or the fetch
        // fails at run time.
        QTest::addColumn<QByteArray>("texto");
        QTest::addColumn<QByteArray>("punteada"); // empty: not a numeric address

        QTest::newRow("cuatro partes") << QByteArray("10.0.0.1") << QByteArray("10.0.0.1");
        // The last part fills all the bytes left over: here 1 spreads over three, giving 0.0.1
        // after 127.
        QTest::newRow("dos partes") << QByteArray("127.1") << QByteArray("127.0.0.1");
        QTest::newRow("tres partes") << QByteArray("1.2.65535") << QByteArray("1.2.255.255");
        QTest::newRow("dos partes, 24 bits") << QByteArray("1.16777215") << QByteArray("1.255.255.255");
        // 2130706433 is 127 * 2^24 + 1.
        QTest::newRow("una parte") << QByteArray("2130706433") << QByteArray("127.0.0.1");
        QTest::newRow("cero") << QByteArray("0") << QByteArray("0.0.0.0");
        QTest::newRow("hexadecimal") << QByteArray("0x7f.1") << QByteArray("127.0.0.1");
        QTest::newRow("hexadecimal mayúsculas") << QByteArray("0X7F.0.0.0XA") << QByteArray("127.0.0.10");
        // Leading zeros are free: the limit is on the value, not on the number of digits.
        QTest::newRow("hexadecimal largo") << QByteArray("0x00000000000000ff") << QByteArray("0.0.0.255");
        QTest::newRow("octal") << QByteArray("017700000001") << QByteArray("127.0.0.1");
        QTest::newRow("octal por partes") << QByteArray("0377.0.010.01") << QByteArray("255.0.8.1");
        // A leading zero means octal, so this 12 is ten.
        QTest::newRow("ceros a la izquierda") << QByteArray("0000000000000000000012.0.0.1") << QByteArray("10.0.0.1");
        QTest::newRow("todos unos") << QByteArray("255.255.255.255") << QByteArray("255.255.255.255");
        QTest::newRow("todos unos, una parte") << QByteArray("4294967295") << QByteArray("255.255.255.255");

        QTest::newRow("vacío") << QByteArray() << QByteArray();
        QTest::newRow("punto") << QByteArray(".") << QByteArray();
        QTest::newRow("punto final") << QByteArray("1.2.3.") << QByteArray();
        QTest::newRow("punto inicial") << QByteArray(".1.2.3") << QByteArray();
        QTest::newRow("dos puntos seguidos") << QByteArray("1..2") << QByteArray();
        QTest::newRow("cinco partes") << QByteArray("1.2.3.4.5") << QByteArray();
        QTest::newRow("cuatro partes y punto") << QByteArray("1.2.3.4.") << QByteArray();
        // A part that is not the last holds one byte, however few parts there are.
        QTest::newRow("parte de 256") << QByteArray("1.256.3.4") << QByteArray();
        QTest::newRow("última de 256") << QByteArray("1.2.3.256") << QByteArray();
        // One over the 65535 accepted above: two bytes are left for the last part.
        QTest::newRow("tres partes, 17 bits") << QByteArray("1.2.65536") << QByteArray();
        QTest::newRow("dos partes, 25 bits") << QByteArray("1.16777216") << QByteArray();
        // 2^32, which 32-bit arithmetic would wrap to 0 and take for 0.0.0.0.
        QTest::newRow("33 bits") << QByteArray("4294967296") << QByteArray();
        QTest::newRow("desbordamiento") << QByteArray("99999999999999999999999") << QByteArray();
        QTest::newRow("octal con 8") << QByteArray("08") << QByteArray();
        QTest::newRow("octal con 9") << QByteArray("1.09") << QByteArray();
        QTest::newRow("0x sin cifras") << QByteArray("0x") << QByteArray();
        QTest::newRow("0x y punto") << QByteArray("0x.1") << QByteArray();
        QTest::newRow("hexadecimal no válido") << QByteArray("0xg") << QByteArray();
        QTest::newRow("signo") << QByteArray("+1.2.3.4") << QByteArray();
        QTest::newRow("negativo") << QByteArray("-1") << QByteArray();
        QTest::newRow("blanco delante") << QByteArray(" 1.2.3.4") << QByteArray();
        // A blank ends the address, though one in front refuses it.
        QTest::newRow("blanco detrás") << QByteArray("1.2.3.4 ") << QByteArray("1.2.3.4");
        QTest::newRow("tras un blanco, nada cuenta") << QByteArray("1.2.3.4\tx y") << QByteArray("1.2.3.4");
        QTest::newRow("texto detrás") << QByteArray("1.2.3.4x") << QByteArray();
        QTest::newRow("nulo dentro") << QByteArray("1.2.3.4\0005", 9) << QByteArray();
        QTest::newRow("nombre") << QByteArray("localhost") << QByteArray();
        QTest::newRow("superíndice") << QByteArray("\xb9") << QByteArray();
    }
    void analizarDireccion() {
        QFETCH(QByteArray, texto);
        QFETCH(QByteArray, punteada);
        // The optional tells address 0, which the row "cero" expects, from a refusal.
        const std::optional<quint32> direccion = AnalizarDireccionIPv4(texto);
        QCOMPARE(direccion.has_value(), !punteada.isEmpty());
        // A refused text has no value to write out.
        if (direccion)
            QCOMPARE(DireccionPunteada(*direccion), punteada);
    }
};

// Runs without a GUI application; the moc output is included below because the Q_OBJECT class is
// declared in a source file.
QTEST_GUILESS_MAIN(PruebaTextoDireccion)
#include "tst_textodireccion.moc"
