// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/Ansi.h"
#include "hostlist/Claves.h"
#include "hostlist/Colacion.h"
#include "hostlist/DatosFichero.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/ListaTipos.h"
#include "hostlist/PrefijoClave.h"
#include "support/ApoyoPruebas.h"

#include <QtTest>

#include <unicode/ucol.h>
#include <unicode/uset.h>

#include <algorithm>
#include <vector>

namespace {

// A beginning longer than any key words a load sorts by.
const QByteArray Comienzo = "servidor-de-produccion-del-centro-de-datos-principal-de-madrid-rack-";

// What may follow it: letters some locales join into one (Czech "ch", Danish "aa", Hungarian "dzs"),
// accents, case, hyphens and apostrophes that only break ties, digits, nothing at all.
const char* const Finales[] = {"",   "c",  "ch",   "cha", "cz", "h",    "CH",    "Ch", "a",    "aa",
                               "AA", "ab", "\xe5", "d",   "dz", "dzs",  "dzsa",  "e",  "\xe9", "\xc9",
                               "E",  "-e", "e-",   "'e",  "n",  "\xf1", "\xd1o", "no", "\xfc", "ue",
                               "1",  "10", "2",    "-1",  "1-", "0a",   "a0",    "z",  ".es",  "-ch"};

// The order the whole sort keys give: the list's order.
bool PorClavesEnteras(const Colacion& c, const QByteArray& a, const QByteArray& b) {
    if (const int r = c.ClaveOrden(a).compare(c.ClaveOrden(b)); r != 0)
        return r < 0;
    // Reached when the sort keys tie, as for texts that differ in a hyphen or an apostrophe.
    if (const int r = c.ClaveCompleta(a).compare(c.ClaveCompleta(b)); r != 0)
        return r < 0;
    // The last resort is the raw bytes, so two different texts never count as equal and the sorted
    // order does not depend on the order the texts came in.
    return a < b;
}

} // namespace

// Most tests here hold a shortcut (comparing from where texts part, taking a key's first words
// without building the key, loading a file already in order) to the slow answer from whole keys.
// The others pin down the rules the keys are built by: address padding, letter folding and the
// order of the fields.
class PruebaClaves : public QObject {
    Q_OBJECT
private slots:
    void claveIP_data() {
        QTest::addColumn<QByteArray>("ip");
        QTest::addColumn<QByteArray>("clave");
        QTest::newRow("habitual") << QByteArray("10.0.0.1") << QByteArray("010.000.000.001");
        QTest::newRow("mixta") << QByteArray("192.168.1.20") << QByteArray("192.168.001.020");
        // A text starting with "<" is a marker and not an address; whatever follows the sign, it
        // gets the key of 0.0.0.0.
        QTest::newRow("marcador") << QByteArray("<Host not found>") << QByteArray("000.000.000.000");
        QTest::newRow("cualquier <") << QByteArray("<x.1") << QByteArray("000.000.000.000");
        // The padding never cuts: 1234 is longer than three characters and stays whole, while the
        // 5 after it becomes 005.
        QTest::newRow("grupo largo conservado") << QByteArray("1234.5") << QByteArray("1234.005");
        QTest::newRow("grupo vacío") << QByteArray("1..2") << QByteArray("001.000.002");
        QTest::newRow("punto solo") << QByteArray(".") << QByteArray("000.000");
        QTest::newRow("un grupo") << QByteArray("5") << QByteArray("005");
        QTest::newRow("letras conservadas") << QByteArray("ab") << QByteArray("0ab");
        QTest::newRow("vacía") << QByteArray() << QByteArray("000");

        // An IPv6 address: "9", its eight groups in five digits each, the zone, a blank.
        const QByteArray v6 = "9.08193.03512.00000.00000.00000.00000.00000.00005 ";
        // Each group is read as hexadecimal and written in decimal: 2001 is 8193, db8 is 3512, and
        // "::" fills the five zero groups before 5. The leading "9." puts the key after those of
        // IPv4 addresses, which begin with 0, 1 or 2.
        QTest::newRow("IPv6") << QByteArray("2001:db8::5") << v6;
        // Letter case, leading zeros and how much "::" stands for must not show in the key; here
        // it covers two groups, as three zeros are written out.
        QTest::newRow("IPv6 en otra forma, la misma clave") << QByteArray("2001:DB8:0:0:0::0005") << v6;
        // The zone follows the last group as it was written, before the closing blank.
        QTest::newRow("IPv6 con zona") << QByteArray("fe80::1%eth0")
                                       << QByteArray("9.65152.00000.00000.00000.00000.00000.00000.00001%eth0 ");
        // The dotted tail becomes two 16-bit groups: 192.0 is 192 * 256 + 0 = 49152, and 2.1 is 2
        // * 256 + 1 = 513.
        QTest::newRow("IPv4 dentro de IPv6")
            << QByteArray("::ffff:192.0.2.1") << QByteArray("9.00000.00000.00000.00000.00000.65535.49152.00513 ");
        // Even the all-zero address keeps the "9.", so it does not share its key with the markers.
        QTest::newRow("todo ceros") << QByteArray("::")
                                    << QByteArray("9.00000.00000.00000.00000.00000.00000.00000.00000 ");
        // Not IPv6 addresses as a whole: the dotted rule as ever.
        QTest::newRow("la clave IPv6 escrita a mano") << v6 << "00" + v6;
        // With no dot the whole text is one group, and being longer than three characters it comes
        // back unchanged. The same holds for the rows below that have no dot.
        QTest::newRow("corchetes") << QByteArray("[2001:db8::5]") << QByteArray("[2001:db8::5]");
        QTest::newRow("zona vacía") << QByteArray("fe80::1%") << QByteArray("fe80::1%");
        QTest::newRow("zona con blanco") << QByteArray("fe80::1%a b") << QByteArray("fe80::1%a b");
        QTest::newRow("blanco detrás") << QByteArray("::1 ") << QByteArray("::1 ");
        QTest::newRow("dos veces ::") << QByteArray("1::2::3") << QByteArray("1::2::3");
        QTest::newRow("nueve grupos") << QByteArray("1:2:3:4:5:6:7:8:9") << QByteArray("1:2:3:4:5:6:7:8:9");
        // The one dot makes two groups: "a:b" already has three characters, and "c" is filled to
        // "00c".
        QTest::newRow("dos puntos y punto") << QByteArray("a:b.c") << QByteArray("a:b.00c");
        // The length is given because the text holds a null byte, at which a plain literal would
        // end. The escape takes three octal digits, so the bytes are two colons, 1, null and 2.
        QTest::newRow("nulo dentro") << QByteArray("::1\0002", 5) << QByteArray("::1\0002", 5);
    }
    void claveIP() {
        QFETCH(QByteArray, ip);
        QFETCH(QByteArray, clave);
        QCOMPARE(ClaveIP(ip), clave);
    }

    // Folding raises a to z and six accented small letters: á, é, í, ó and ú lose the accent, ñ
    // turns into Ñ. Accented capitals stay, so "Árbol" gives ÁRBOL where "árbol" would give ARBOL.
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
    // The folding works on code-page bytes, so the text is converted on the way in and back on the
    // way out, which lets the rows be written as readable text.
    void normalizar() {
        QFETCH(QString, texto);
        QFETCH(QString, plegado);
        QCOMPARE(AnsiAUnicode(Normalizar(UnicodeAAnsi(texto))), plegado);
    }

    // The field the list is ordered by comes first, and the other two follow in the order name,
    // type, address. They are joined with no separator, the name and type folded and the address
    // padded as ClaveIP does.
    void clavesPorModo() {
        const Entrada e{"web01", "10.0.0.1", "Web"};
        QCOMPARE(ConstruirClave(Orden::PorIP, e), QByteArray("010.000.000.001WEB01WEB"));
        QCOMPARE(ConstruirClave(Orden::PorNombre, e), QByteArray("WEB01WEB010.000.000.001"));
        QCOMPARE(ConstruirClave(Orden::PorTipo, e), QByteArray("WEBWEB01010.000.000.001"));
    }

    // The root collation's contractions and prefixes made of the code page's characters: only "l·"
    // and "L·", whose middle dot the collator is told not to cut before.
    void contraccionesDeLaRaiz() {
        UErrorCode estado = U_ZERO_ERROR;
        UCollator* raiz = ucol_open("", &estado);
        USet* contracciones = uset_openEmpty();
        // The null leaves expansions out, and the true asks for prefixes too: characters whose
        // weight depends on what stands before them.
        ucol_getContractionsAndExpansions(raiz, contracciones, nullptr, true, &estado);
        QVERIFY(U_SUCCESS(estado));
        QSet<QString> enPagina;
        for (int32_t i = 0, n = uset_getItemCount(contracciones); i < n; ++i) {
            UChar32 desde = 0;
            UChar32 hasta = 0;
            UChar cadena[64];
            UErrorCode error = U_ZERO_ERROR;
            // An item is either a range of characters, for which the length is 0, or a string, for
            // which it is the string's length.
            const int32_t largo = uset_getItem(contracciones, i, &desde, &hasta, cadena, 64, &error);
            // A failed call may return a negative length, which fromUtf16 would take as "read up
            // to a null".
            const QString texto = QString::fromUtf16(reinterpret_cast<const char16_t*>(cadena), std::max(largo, 0));
            // Keeps strings of two or more units that the code page can hold. A character outside
            // it turns into "?", so the text does not come back the same from the round trip.
            if (largo > 1 && UnicodeAAnsi(texto).size() == texto.size() && AnsiAUnicode(UnicodeAAnsi(texto)) == texto)
                enPagina << texto;
        }
        // Closed before the comparison, because a failing QCOMPARE returns from the function at
        // once.
        uset_close(contracciones);
        ucol_close(raiz);
        // Another pair here would be one more place where the key of a text is not that of its
        // characters one by one, and where a text must not be cut.
        QCOMPARE(enPagina, (QSet<QString>{QStringLiteral("L\u00B7"), QStringLiteral("l\u00B7")}));
    }

    // A key's first words where they come without the collator are its own, in every locale, with
    // every byte where the words end and after it, alone and as a beginning whatever follows, whole
    // and in parts; and texts so made order as their keys (the root collation's "l·" among them).
    void palabrasDeCadaByte_data() { comienzosLargos_data(); }
    void palabrasDeCadaByte() {
        QFETCH(QByteArray, locale);
        // Set before the Colacion is made, so that it is built for the row's locale.
        qputenv("LC_ALL", locale);
        const Colacion colacion;
        // ASCII letters are tried with each possible second byte, as letters are what locales
        // join; other first bytes make do with 16 values, 0 to 255 in steps of 17.
        const auto letra = [](int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
        // Comparisons promise a sign and no particular size, so signs are what is compared.
        const auto signo = [](int c) { return (c > 0) - (c < 0); };
        QByteArray anterior;
        for (const QByteArray& antes : {QByteArray("CORREO"), QByteArray("srv-ejemp.o"), QByteArray("0123456")})
            for (int x = 1; x < 256; ++x)
                for (int y = 0; y < 256; y += (letra(x) ? 1 : 17))
                    for (const QByteArray& cola : {QByteArray(), QByteArray("abcdefghij")}) {
                        // A y of 0 means no second byte, and x starts at 1, so the text never
                        // holds a null.
                        const QByteArray t = antes + char(x) + (y ? QByteArray(1, char(y)) : QByteArray()) + cola;
                        const QByteArray clave = colacion.ClaveOrden(t);
                        // The view points into clave without copying it, so clave has to live as
                        // long as it is used.
                        const std::string_view vista(clave.constData(), size_t(clave.size()));
                        // Against the one before, and a beginning of it.
                        for (const QByteArray& otro : {anterior, t.left(antes.size() + 1)}) {
                            // With no second byte and no tail, the beginning is t itself, which
                            // covers the equal case. On the very first pass anterior is still
                            // empty, which covers an empty text.
                            QCOMPARE(signo(colacion.CompararOrden(t, otro)),
                                     signo(clave.compare(colacion.ClaveOrden(otro))));
                            // As beginnings: what they tell holds whatever follows either.
                            if (const std::optional<int> r = colacion.CompararOrdenDePrincipios(
                                    {{t.left(antes.size())}, {t.mid(antes.size())}}, {{otro}}))
                                for (const auto& [tras, trasOtro] : {std::pair{"a", "9"}, std::pair{"h", "-l"}})
                                    QCOMPARE(signo(*r), signo(colacion.ClaveOrden(t + tras).compare(
                                                            colacion.ClaveOrden(otro + trasOtro))));
                        }
                        anterior = t;
                        quint64 palabras[2];
                        colacion.PrefijoOrden(t, palabras, 2);
                        // Two words are the first sixteen bytes of the key: bytes 0 to 7, then 8
                        // to 15.
                        QCOMPARE(palabras[0], PrefijoClave(vista, 0));
                        QCOMPARE(palabras[1], PrefijoClave(vista, 8));
                        QCOMPARE(colacion.PrefijoOrden(t), PrefijoClave(vista, 0));
                        // In two parts, the second read as a key folds it.
                        const QByteArray resto = t.mid(antes.size());
                        quint64 enPartes[2];
                        // A false answer means the words could not be had this way, and then there
                        // is nothing to check.
                        if (colacion.PrefijoPorPartes({{antes}, {resto, &TablaNormalizar()}}, enPartes, 2)) {
                            // The reference has an "a" that the call was not given: words it does
                            // answer with must already be settled by the two parts, whatever comes
                            // next.
                            const QByteArray plegada = colacion.ClaveOrden(antes + Normalizar(resto) + "a");
                            const std::string_view suya(plegada.constData(), size_t(plegada.size()));
                            QCOMPARE(enPartes[0], PrefijoClave(suya, 0));
                            QCOMPARE(enPartes[1], PrefijoClave(suya, 8));
                        }
                        quint64 palabra = 0;
                        // It may decline, as where the next letter could join the last one. When
                        // it answers, the word has to hold for each ending tried: plain letters,
                        // an accented one, a hyphen and a digit.
                        if (colacion.PrefijoOrdenDePrincipio(t, &palabra, 1))
                            for (const char* despues : {"a", "h", "\xe1", "-", "9"}) {
                                const QByteArray entera = colacion.ClaveOrden(t + despues);
                                QCOMPARE(palabra,
                                         PrefijoClave(std::string_view(entera.constData(), size_t(entera.size()))));
                            }
                    }
    }

    // Texts sharing a long beginning are compared from where they part, and a key's first words
    // are taken from the text before; either must give what the whole keys give, in every locale,
    // where letters are joined across the parting, and under French accents, read from the end.
    void comienzosLargos_data() {
        // These rows serve palabrasDeCadaByte as well. Czech, Danish and Hungarian join letters,
        // and Canadian French weighs accents from the end.
        QTest::addColumn<QByteArray>("locale");
        for (const char* locale : {"es_ES.UTF-8", "C", "cs_CZ.UTF-8", "da_DK.UTF-8", "hu_HU.UTF-8", "fr_CA.UTF-8"})
            QTest::newRow(locale) << QByteArray(locale);
    }
    void comienzosLargos() {
        QFETCH(QByteArray, locale);
        qputenv("LC_ALL", locale);
        const Colacion colacion;
        // 40 endings, three forms of the beginning and an optional "c" make 240 texts. The added
        // "c" lets two texts part between "c" and "h"; some texts come out twice ("c" + "h" and
        // "ch"), which tests equality.
        QList<QByteArray> textos;
        for (const char* f : Finales)
            for (const QByteArray& comienzo : {Comienzo, Comienzo.toUpper(), QByteArray(Comienzo).replace('-', "")})
                textos << comienzo + f << comienzo + "c" + f;
        const auto signo = [](int c) { return (c > 0) - (c < 0); };
        // Both loops run over the whole list, so each pair is compared in both directions and each
        // text with itself.
        for (const QByteArray& a : textos)
            for (const QByteArray& b : textos) {
                QCOMPARE(signo(colacion.CompararOrden(a, b)),
                         signo(colacion.ClaveOrden(a).compare(colacion.ClaveOrden(b))));
                QCOMPARE(signo(colacion.Comparar(a, b)),
                         signo(colacion.ClaveCompleta(a).compare(colacion.ClaveCompleta(b))));
            }
        // In order, as a load meets them, and backwards.
        std::sort(textos.begin(), textos.end(),
                  [&](const QByteArray& a, const QByteArray& b) { return PorClavesEnteras(colacion, a, b); });
        // The words may be taken from the text asked about before, so the reversed series gives
        // each text a different predecessor.
        QList<QByteArray> alReves(textos.rbegin(), textos.rend());
        for (const QList<QByteArray>& serie : {textos, alReves})
            for (const auto& [cuantas, desde] : {std::pair<size_t, size_t>{1, 0}, {3, 0}, {3, 60}})
                for (const QByteArray& t : serie) {
                    const QByteArray clave = colacion.ClaveOrden(t);
                    quint64 palabras[3];
                    // The last argument is the key byte to start from: three words from 60 are
                    // bytes 60 to 83, well past the start of the shared beginning.
                    colacion.PrefijoOrden(t, palabras, cuantas, desde);
                    for (size_t w = 0; w < cuantas; ++w) {
                        // Worked out by hand: the first byte goes in the highest place, so words
                        // compare as the bytes do, and places past the key's end count as 0. A key
                        // of ten bytes gives a second word of two bytes and six zeros.
                        quint64 esperada = 0;
                        for (size_t i = desde + w * 8; i < desde + w * 8 + 8; ++i)
                            esperada =
                                (esperada << 8) |
                                (i < size_t(clave.size()) ? static_cast<unsigned char>(clave[qsizetype(i)]) : 0u);
                        QCOMPARE(palabras[w], esperada);
                    }
                }
    }

    // A file in list order whose names share long beginnings loads in that order, parallel shares
    // and all; with neighbours swapped it is sorted into it. Accented names, case variants that fold
    // to one key, and Czech's "ch" among them.
    void cargaConComienzosLargos_data() {
        QTest::addColumn<QByteArray>("locale");
        QTest::newRow("es_ES") << QByteArray("es_ES.UTF-8");
        QTest::newRow("cs_CZ") << QByteArray("cs_CZ.UTF-8");
    }
    void cargaConComienzosLargos() {
        QFETCH(QByteArray, locale);
        qputenv("LC_ALL", locale);
        const Colacion colacion;
        std::vector<Entrada> entradas;
        // 30000 names and 2728 twins (one for each i divisible by 11) make 32728 entries, enough
        // for the load to be shared out.
        for (int i = 0; i < 30000; ++i) {
            const char* final = Finales[size_t(i) % std::size(Finales)];
            // The literal is split after \xbc because the "e" of "ero" is a hexadecimal digit and
            // would be read as part of the escape. For i = 45 the name is "Agüero-", the long
            // beginning, "h", "45" and "ch".
            QByteArray nombre = (i % 5 == 0 ? A("Ag\xc3\xbc"
                                                "ero-")
                                            : QByteArray()) +
                                Comienzo + final + QByteArray::number(i) + (i % 3 ? "" : "ch");
            if (i % 7 == 1)
                nombre = nombre.toUpper();
            if (i % 11 == 0) // its key's twin
                entradas.push_back({nombre.toUpper() + "-", "10.0.0.1", "Web"});
            entradas.push_back(
                {nombre, "10.0." + QByteArray::number(i % 250) + ".1", i % 2 ? "Web" : A("C\xc3\xa1mara")});
        }
        // claves, enteras and completas run parallel to entradas: the same index means the same
        // entry. Sorting indices leaves all four in place.
        std::vector<QByteArray> claves(entradas.size());
        for (size_t i = 0; i < entradas.size(); ++i)
            claves[i] = ConstruirClave(Orden::PorNombre, entradas[i]);
        std::vector<size_t> orden(entradas.size());
        for (size_t i = 0; i < orden.size(); ++i)
            orden[i] = i;
        // Built once per entry, as the sort would otherwise rebuild both keys at each comparison.
        std::vector<QByteArray> enteras(entradas.size());
        std::vector<QByteArray> completas(entradas.size());
        for (size_t i = 0; i < entradas.size(); ++i) {
            enteras[i] = colacion.ClaveOrden(claves[i]);
            completas[i] = colacion.ClaveCompleta(claves[i]);
        }
        std::sort(orden.begin(), orden.end(), [&](size_t a, size_t b) {
            if (const int r = enteras[a].compare(enteras[b]); r != 0)
                return r < 0;
            if (const int r = completas[a].compare(completas[b]); r != 0)
                return r < 0;
            // Names that differ in case alone can fold to one key; the name as written then
            // decides, so the expected order has no ties left to chance.
            return claves[a] != claves[b] ? claves[a] < claves[b] : entradas[a].nombre < entradas[b].nombre;
        });
        std::vector<Entrada> enOrden;
        QList<QByteArray> esperados;
        for (size_t i : orden) {
            enOrden.push_back(entradas[i]);
            esperados << entradas[i].nombre;
        }
        DirectorioTemporal dir;
        for (const bool revueltos : {false, true}) {
            // A fresh copy each round, so the swaps never touch the ordered list.
            std::vector<Entrada> fichero = enOrden;
            // The swaps fall near the start, in the middle, 9000 further on and on the last pair,
            // so that disorder shows up in distant parts of the file. The third one needs more
            // than 18002 entries to stay in range.
            if (revueltos)
                for (size_t i : {size_t(3), fichero.size() / 2, fichero.size() / 2 + 9000, fichero.size() - 2})
                    std::swap(fichero[i], fichero[i + 1]);
            EscribirBytes(dir.Ruta("IP_Data.dat"), Fichero(fichero));
            // Declared before the list, which is built on it, and so destroyed after it.
            ListaTipos tipos;
            ListaEntradas lista(tipos);
            LeerFicheroDatos(lista, dir.Ruta("IP_Data.dat"));
            // Both rounds expect the same names: the load must notice the swapped neighbours and
            // not take the file's order as it stands.
            QCOMPARE(Nombres(lista), esperados);
        }
    }

    void ansiIdaYVuelta() {
        QByteArray todos;
        for (int b = 0; b < 256; ++b)
            todos.append(static_cast<char>(b));
        // All 256 bytes must survive, also those to which Windows-1252 assigns no character, or
        // reading and saving a file would alter it.
        QCOMPARE(UnicodeAAnsi(AnsiAUnicode(todos)), todos);
        // Byte 0x80 tells Windows-1252 from Latin-1, where it would be a control character instead
        // of the euro sign.
        QCOMPARE(AnsiAUnicode("\x80\xf1"), QString::fromUtf8("€ñ"));
        QVERIFY(RepresentableEnAnsi(QString::fromUtf8("Dirección €")));
        QVERIFY(!RepresentableEnAnsi(QString::fromUtf8("日本")));
        // The "?" cannot be told from one that was typed, so a loss has to be asked about
        // beforehand with RepresentableEnAnsi.
        QCOMPARE(UnicodeAAnsi(QString::fromUtf8("a日b")), QByteArray("a?b"));
    }
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(PruebaClaves)
#include "tst_claves.moc"
