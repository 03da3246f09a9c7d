// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/Ansi.h"
#include "hostlist/Claves.h"

#include <QtTest>

// Fixes the keys that entries are sorted and searched by. ClaveIP pads addresses until comparing
// text puts them in numeric order, Normalizar folds case and some accents, and ConstruirClave
// joins those results in the order each sort mode needs. The last test covers the code-page
// conversions the folding cases pass through.
class PruebaClaves : public QObject {
    Q_OBJECT
private slots:
    void claveIP_data() {
        QTest::addColumn<QByteArray>("ip");
        QTest::addColumn<QByteArray>("clave");
        QTest::newRow("habitual") << QByteArray("10.0.0.1") << QByteArray("010.000.000.001");
        QTest::newRow("mixta") << QByteArray("192.168.1.20") << QByteArray("192.168.001.020");
        // A leading < alone decides this: whatever follows, the key is all zeros and sorts ahead
        // of ordinary addresses.
        QTest::newRow("marcador") << QByteArray("<Host not found>") << QByteArray("000.000.000.000");
        QTest::newRow("cualquier <") << QByteArray("<x.1") << QByteArray("000.000.000.000");
        // Groups are padded but never cut.
        QTest::newRow("grupo largo conservado") << QByteArray("1234.5") << QByteArray("1234.005");
        QTest::newRow("grupo vacío") << QByteArray("1..2") << QByteArray("001.000.002");
        QTest::newRow("punto solo") << QByteArray(".") << QByteArray("000.000");
        QTest::newRow("un grupo") << QByteArray("5") << QByteArray("005");
        QTest::newRow("letras conservadas") << QByteArray("ab") << QByteArray("0ab");
        QTest::newRow("vacía") << QByteArray() << QByteArray("000");

        // An IPv6 address: "9", its eight groups in five digits each, the zone, a blank.
        const QByteArray v6 = "9.08193.03512.00000.00000.00000.00000.00000.00005 ";
        // Groups are written in decimal: hex 2001 is 8193 and db8 is 3512. Five digits hold the
        // largest, 65535, so equal widths compare as numbers.
        QTest::newRow("IPv6") << QByteArray("2001:db8::5") << v6;
        QTest::newRow("IPv6 en otra forma, la misma clave") << QByteArray("2001:DB8:0:0:0::0005") << v6;
        QTest::newRow("IPv6 con zona") << QByteArray("fe80::1%eth0")
                                       << QByteArray("9.65152.00000.00000.00000.00000.00000.00000.00001%eth0 ");
        // The dotted tail fills the last two groups: 192 x 256 + 0 = 49152 and 2 x 256 + 1 = 513.
        QTest::newRow("IPv4 dentro de IPv6")
            << QByteArray("::ffff:192.0.2.1") << QByteArray("9.00000.00000.00000.00000.00000.65535.49152.00513 ");
        QTest::newRow("todo ceros") << QByteArray("::")
                                    << QByteArray("9.00000.00000.00000.00000.00000.00000.00000.00000 ");
        // Not IPv6 addresses as a whole: the dotted rule as ever.
        QTest::newRow("la clave IPv6 escrita a mano") << v6 << "00" + v6;
        // Without a dot the whole text is one group, here longer than three characters, so it
        // comes back unchanged.
        QTest::newRow("corchetes") << QByteArray("[2001:db8::5]") << QByteArray("[2001:db8::5]");
        QTest::newRow("zona vacía") << QByteArray("fe80::1%") << QByteArray("fe80::1%");
        QTest::newRow("zona con blanco") << QByteArray("fe80::1%a b") << QByteArray("fe80::1%a b");
        QTest::newRow("blanco detrás") << QByteArray("::1 ") << QByteArray("::1 ");
        QTest::newRow("dos veces ::") << QByteArray("1::2::3") << QByteArray("1::2::3");
        QTest::newRow("nueve grupos") << QByteArray("1:2:3:4:5:6:7:8:9") << QByteArray("1:2:3:4:5:6:7:8:9");
        QTest::newRow("dos puntos y punto") << QByteArray("a:b.c") << QByteArray("a:b.00c");
        // The length 5 keeps the zero byte and the 2 behind it; the octal escape ends after three
        // digits.
        QTest::newRow("nulo dentro") << QByteArray("::1\0002", 5) << QByteArray("::1\0002", 5);
    }
    void claveIP() {
        QFETCH(QByteArray, ip);
        QFETCH(QByteArray, clave);
        QCOMPARE(ClaveIP(ip), clave);
    }

    void normalizar_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("plegado");
        QTest::newRow("ñ a Ñ") << "Añejo"
                               << "AÑEJO";
        QTest::newRow("acento en minúscula") << "café"
                                             << "CAFE";
        QTest::newRow("acento en mayúscula conservado") << "Árbol"
                                                        << "ÁRBOL";
        QTest::newRow("ü intacta") << "pingüino"
                                   << "PINGüINO";
        QTest::newRow("las seis") << "áéíñóú"
                                  << "AEIÑOU";
        QTest::newRow("las demás intactas") << "àçÉ-_9ÿ"
                                            << "àçÉ-_9ÿ";
    }
    void normalizar() {
        QFETCH(QString, texto);
        QFETCH(QString, plegado);
        QCOMPARE(AnsiAUnicode(Normalizar(UnicodeAAnsi(texto))), plegado);
    }

    void clavesPorModo() {
        const Entrada e{"web01", "10.0.0.1", "Web"};
        // The field sorted by goes first and the other two break ties; no separator stands between
        // them.
        QCOMPARE(ConstruirClave(Orden::PorIP, e), QByteArray("010.000.000.001WEB01WEB"));
        QCOMPARE(ConstruirClave(Orden::PorNombre, e), QByteArray("WEB01WEB010.000.000.001"));
        QCOMPARE(ConstruirClave(Orden::PorTipo, e), QByteArray("WEBWEB01010.000.000.001"));
    }

    void ansiIdaYVuelta() {
        QByteArray todos;
        for (int b = 0; b < 256; ++b)
            todos.append(static_cast<char>(b));
        // Each byte must survive, even those Windows-1252 leaves undefined, or names would change
        // on their way through Unicode.
        QCOMPARE(UnicodeAAnsi(AnsiAUnicode(todos)), todos);
        // Byte 80 hex is the euro sign in Windows-1252 but a control character in Latin-1, so this
        // tells the two apart.
        QCOMPARE(AnsiAUnicode("\x80\xf1"), QString::fromUtf8("€ñ"));
        QVERIFY(RepresentableEnAnsi(QString::fromUtf8("Dirección €")));
        QVERIFY(!RepresentableEnAnsi(QString::fromUtf8("日本")));
        // The loss is silent, one question mark per character here, so RepresentableEnAnsi has to
        // be asked beforehand.
        QCOMPARE(UnicodeAAnsi(QString::fromUtf8("a日b")), QByteArray("a?b"));
    }
};

QTEST_GUILESS_MAIN(PruebaClaves)
#include "tst_claves.moc"
