// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/FicheroTexto.h"
#include "hostlist/Importacion.h"
#include "hostlist/Registros.h"
#include "hostlist/TextoDireccion.h"
#include "support/ApoyoPruebas.h"

#include <QtTest>

// Feeds LeerImportacion bytes in the forms it accepts (hosts, CSV, plain list and Tolvena's own
// records) and compares the kind it settles on, the entries it returns and the counts of what it
// left out. Most checks are tables: a _data slot fills rows, and the slot of the same name runs
// once per row. Contenido and Cuentas flatten the results into lists that QCOMPARE can compare.
// Two smaller groups test the address parsers directly and the null type left for the caller. The
// metatype declaration lets the kind travel through those tables, which hold their cells by
// metatype.
Q_DECLARE_METATYPE(ClaseImportacion)

namespace {

// Passed as the type for entries that bring none, so in an expected list it means that no type was
// read. An empty string there means something else: a type that was read and was empty.
const QByteArray Defecto = "Nuevo";

// TOLVENA_TEST_DATA has to expand to a string literal, because it is joined to "/" at compile
// time. The name goes through QLatin1String, so sample file names must stay within Latin-1.
QByteArray Muestra(const char* nombre) {
    return LeerBytes(QStringLiteral(TOLVENA_TEST_DATA "/") + QLatin1String(nombre));
}

// Name, address and type of each entry, in the order read.
QList<QByteArray> Contenido(const std::vector<Entrada>& entradas) {
    // Three items per entry, flat, so an index maps back to a field: index 4 is 4 / 3 = 1, the
    // second entry, and 4 % 3 = 1, its address.
    QList<QByteArray> r;
    for (const Entrada& e : entradas)
        r << e.nombre << e.ip << e.tipo;
    return r;
}

// The order here fixes the meaning of every five-number list in the tables. {1, 7, 0, 0, 0} reads
// as one line that was no entry and seven of the system's own. Reordering the fields would mean
// rewriting all those lists.
QList<int> Cuentas(const Omitidas& o) {
    return {o.noEntrada, o.sistema, o.caracter, o.control, o.comillas};
}

} // namespace

// Qt Test calls the private slots, pairing each with its _data slot by name alone, so the two must
// be renamed together. comillasAbiertas and sistema have no table and run once. No slot leaves
// state behind for another, so each can be run alone.
class PruebaImportacion : public QObject {
    Q_OBJECT
private slots:
    // Files as they come from elsewhere; the omitted counts are: not an entry, the system's own,
    // a character the data file cannot keep, a control character in the name, an open quote.
    void muestras_data() {
        // Each row must stream its values in the order of these columns and with exactly these
        // types. This is why the lists are spelled out as QList<QByteArray> and QList<int> rather
        // than as bare braces.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ClaseImportacion>("clase");
        QTest::addColumn<QList<QByteArray>>("entradas");
        QTest::addColumn<QList<int>>("omitidas");

        QTest::newRow("hosts de Debian") << Muestra("hosts_debian") << ClaseImportacion::Hosts
                                         << QList<QByteArray>{"nas.oficina.lan", "192.168.1.10",
                                                              Defecto,           "impresora.oficina.lan",
                                                              "192.168.1.20",    "planta 2",
                                                              "git.oficina.lan", "2001:db8::15",
                                                              Defecto,           "servidor-sin-nombre-de-alias",
                                                              "10.0.0.5",        Defecto}
                                         << QList<int>{1, 7, 0, 0, 0};
        // The third entry has no address and is still kept, with an empty one, while the fourth
        // has no type and takes the default. The semicolon in the second name is part of the name,
        // not a separator.
        QTest::newRow("CSV de una hoja de cálculo en español")
            << Muestra("csv_hoja_calculo.csv") << ClaseImportacion::Csv
            << QList<QByteArray>{"correo.empresa.es",   "10.1.1.25", "Correo",
                                 A("almacén;2"),        "10.1.1.30", "Ficheros",
                                 "intranet.empresa.es", "",          "Web",
                                 "copias.empresa.es",   "10.1.1.40", Defecto}
            << QList<int>{1, 0, 0, 0, 0};
        // A name with a line break inside its quotes is refused, not cut.
        QTest::newRow("CSV con BOM y saltos de línea entre comillas")
            << Muestra("csv_bom.csv") << ClaseImportacion::Csv
            << QList<QByteArray>{"web.example.org",   "203.0.113.10", "Web",
                                 "db.example.org",    "203.0.113.11", "Base de datos",
                                 A("bücher.example"), "203.0.113.13", "Tienda, online"}
            << QList<int>{0, 0, 1, 1, 0};
        QTest::newRow("lista de nombres")
            << Muestra("lista_nombres.txt") << ClaseImportacion::Lista
            << QList<QByteArray>{"web1.example.org",    "", Defecto, "web2.example.org",     "", Defecto,
                                 "pruebas.example.org", "", Defecto, A("ñandú.example.org"), "", Defecto}
            << QList<int>{0, 0, 0, 0, 0};
        // The expected entries of the next row are not written out: they come from reading the
        // same sample with LeerRegistros. The row therefore checks that the import agrees with
        // that reader, and a change made to both alike would pass unnoticed.
        LectorTexto lector(QStringLiteral(TOLVENA_TEST_DATA "/IP_Data_muestra.dat"));
        QTest::newRow("fichero de Tolvena") << Muestra("IP_Data_muestra.dat") << ClaseImportacion::Tolvena
                                            << Contenido(LeerRegistros(lector)) << QList<int>{0, 0, 0, 0, 0};
    }
    void muestras() {
        // QFETCH looks the column up by the variable's name, so the name and type here must match
        // the addColumn calls.
        QFETCH(QByteArray, bytes);
        QFETCH(ClaseImportacion, clase);
        QFETCH(QList<QByteArray>, entradas);
        QFETCH(QList<int>, omitidas);
        const Importacion r = LeerImportacion(bytes, Defecto);
        // A failed QCOMPARE returns from the slot, so a wrong kind is reported by itself and the
        // entries and counts of that row are not compared.
        QCOMPARE(r.clase, clase);
        QCOMPARE(Contenido(r.entradas), entradas);
        QCOMPARE(Cuentas(r.omitidas), omitidas);
    }

    // The kind comes from the content alone.
    void clase_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ClaseImportacion>("clase");
        QTest::addColumn<QList<QByteArray>>("entradas");
        using C = ClaseImportacion;
        QTest::newRow("Tolvena, CR LF") << QByteArray("srv\r\n10.0.0.1\r\nWeb\r\n") << C::Tolvena
                                        << QList<QByteArray>{"srv", "10.0.0.1", "Web"};
        // Two records of three lines: the blank third line is the first one's type and stays empty
        // instead of becoming the default. The marker is accepted where an address goes, and the
        // last line needs no line end.
        QTest::newRow("Tolvena, LF, tipo vacío y marcador")
            << QByteArray("a\n10.0.0.1\n\nb\n<Host not found>\nWeb") << C::Tolvena
            << QList<QByteArray>{"a", "10.0.0.1", "", "b", "<Host not found>", "Web"};
        // Three lines with an address in the second place would fit one record, but here the name
        // and type places hold addresses too. Each line becomes a server name with an empty
        // address.
        QTest::newRow("lista de direcciones, no Tolvena")
            << QByteArray("10.0.0.1\n10.0.0.2\n10.0.0.3\n") << C::Lista
            << QList<QByteArray>{"10.0.0.1", "", Defecto, "10.0.0.2", "", Defecto, "10.0.0.3", "", Defecto};
        // Here the second line is no address, so three lines alone do not make a record.
        QTest::newRow("lista de tres nombres, no Tolvena")
            << QByteArray("uno\ndos\ntres\n") << C::Lista
            << QList<QByteArray>{"uno", "", Defecto, "dos", "", Defecto, "tres", "", Defecto};
        // The comment after the name becomes the type, while the comment on a line of its own
        // yields nothing.
        QTest::newRow("hosts tras un comentario") << QByteArray("# mis equipos\n\n10.0.0.7 siete # Web\n") << C::Hosts
                                                  << QList<QByteArray>{"siete", "10.0.0.7", "Web"};
        QTest::newRow("hosts, nombre internacional en ASCII")
            << QByteArray("10.0.0.8\txn--bcher-kva.example\n") << C::Hosts
            << QList<QByteArray>{A("bücher.example"), "10.0.0.8", Defecto};
        QTest::newRow("CSV, ';', cabecera en mayúsculas sin acentos")
            << QByteArray("SERVIDOR;DIRECCION IPV4;TIPO\r\nsrv;10.0.0.1;Web\r\n") << C::Csv
            << QList<QByteArray>{"srv", "10.0.0.1", "Web"};
        // Columns are found by their headings, not their position: the type comes first in the
        // file and the name last.
        QTest::newRow("CSV, tabulador, columnas en otro orden")
            << QByteArray("type\taddress\tname\nWeb\t10.0.0.1\tsrv\n") << C::Csv
            << QList<QByteArray>{"srv", "10.0.0.1", "Web"};
        // The server column is the only one needed. The unknown heading is ignored along with its
        // cells, and the absent type becomes the default.
        QTest::newRow("CSV, ',', sin columnas de dirección ni tipo")
            << QByteArray("Notas,Host\nx,srv\n") << C::Csv << QList<QByteArray>{"srv", "", Defecto};
        QTest::newRow("CSV de una columna")
            << QByteArray("Nombre\nsrv\n") << C::Csv << QList<QByteArray>{"srv", "", Defecto};
        // The byte f3 followed by "n" is not valid UTF-8. Read as Windows-1252 it is "ó", and the
        // heading is still recognised.
        QTest::newRow("CSV, acento en la cabecera, Windows-1252")
            << QByteArray("Nombre;Direcci\xf3n\nsrv;10.0.0.1\n") << C::Csv
            << QList<QByteArray>{"srv", "10.0.0.1", Defecto};
        QTest::newRow("CSV sin cabecera: nada")
            << QByteArray("srv,10.0.0.1,Web\n") << C::SinColumnaServidor << QList<QByteArray>{};
        // Two of the headings are known, but without one for the server no row can be given a
        // name, so the result has its own kind and no entries.
        QTest::newRow("cabecera desconocida: nada")
            << QString::fromUtf8("Equipo;Dirección;Tipo\nsrv;10.0.0.1;Web\n").toUtf8() << C::SinColumnaServidor
            << QList<QByteArray>{};
        // With no separator there is no table to speak of, and the unknown heading becomes an
        // ordinary name. Compare the one-column CSV above, where "Nombre" is recognised and left
        // out of the entries.
        QTest::newRow("una columna sin nombre conocido: lista")
            << QByteArray("Equipo\nsrv\n") << C::Lista << QList<QByteArray>{"Equipo", "", Defecto, "srv", "", Defecto};
        // By its CR LF records, with an address typed by hand.
        QTest::newRow("Tolvena, dirección escrita a mano")
            << QByteArray("a\r\n10.0.0.1\r\nWeb\r\nb\r\n10.0.0.2:8080\r\nWeb\r\n") << C::Tolvena
            << QList<QByteArray>{"a", "10.0.0.1", "Web", "b", "10.0.0.2:8080", "Web"};
        // In a file with CR LF line ends a lone LF is text, so the type keeps both of its line
        // feeds, the one at its start included.
        QTest::newRow("Tolvena, LF dentro de un tipo") << QByteArray("a\r\n10.0.0.1\r\n\nW\neb\r\n") << C::Tolvena
                                                       << QList<QByteArray>{"a", "10.0.0.1", "\nW\neb"};
        QTest::newRow("lista de tres nombres, CR LF, no Tolvena")
            << QByteArray("uno\r\ndos\r\ntres\r\n") << C::Lista
            << QList<QByteArray>{"uno", "", Defecto, "dos", "", Defecto, "tres", "", Defecto};
        // What the hosts export writes for an entry without an address comes back, to be looked up.
        QTest::newRow("hosts, línea propia sin dirección")
            << QByteArray("# <Host not found>\tbeta\t# Web\n# \tgamma\n# 10.0.0.9\tcomentado\n10.0.0.1\tuno\n")
            << C::Hosts << QList<QByteArray>{"beta", "", "Web", "gamma", "", Defecto, "uno", "10.0.0.1", Defecto};
        // A commented line in the export's form is enough to decide the kind, even with no active
        // line in the file.
        QTest::newRow("hosts, solo líneas propias")
            << QByteArray("# <Host not found>\tbeta\n") << C::Hosts << QList<QByteArray>{"beta", "", Defecto};
        // With nothing to go by, the kind falls back to a list without entries. The comment is
        // neither taken as a name nor counted.
        QTest::newRow("vacío") << QByteArray("\n# nada\n") << C::Lista << QList<QByteArray>{};
    }
    void clase() {
        QFETCH(QByteArray, bytes);
        QFETCH(ClaseImportacion, clase);
        QFETCH(QList<QByteArray>, entradas);
        const Importacion r = LeerImportacion(bytes, Defecto);
        QCOMPARE(r.clase, clase);
        QCOMPARE(Contenido(r.entradas), entradas);
    }

    // What the data file cannot keep: controls dropped, an entry with a character outside
    // Windows-1252 refused whole and counted.
    void textos_data() {
        // In the first row the literal is split after \x7f because a hex escape takes every hex
        // digit that follows, and the next letter is an "e".
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("pegado");
        QTest::addColumn<QList<QByteArray>>("entradas");
        QTest::addColumn<QList<int>>("omitidas");
        // In a file's name a control character refuses the entry; the other texts keep theirs.
        QTest::newRow("controles en un fichero de Tolvena")
            << QByteArray("s\tr\x01v\r\n10.0.0.1\r\nWeb\r\nsrv2\r\n10.0.0.2\r\nW\x7f"
                          "e\tb\r\n")
            << false
            << QList<QByteArray>{"srv2", "10.0.0.2",
                                 "W\x7f"
                                 "e\tb"}
            << QList<int>{0, 0, 0, 1, 0};
        // The NUL is added as a char because a literal converted to QByteArray would end at it.
        // The entry must go whole: cutting at the NUL would let "host1.example" in as a name the
        // file never held.
        QTest::newRow("NUL en un nombre de hosts")
            << QByteArray("10.0.0.1 host1.example") + '\0' + "evil\n10.0.0.2 dos\n"
            << false << QList<QByteArray>{"dos", "10.0.0.2", Defecto} << QList<int>{0, 0, 0, 1, 0};
        QTest::newRow("NUL en una lista")
            << QByteArray("uno\nhost1.example") + '\0' + "evil\n"
            << false << QList<QByteArray>{"uno", "", Defecto} << QList<int>{0, 0, 0, 1, 0};
        // Pasted text differs from a file here: the NUL is removed, the two halves join into one
        // name, and nothing is counted.
        QTest::newRow("pegado: NUL quitado")
            << QByteArray("host1.example") + '\0' + "evil\n"
            << true << QList<QByteArray>{"host1.exampleevil", "", Defecto} << QList<int>{0, 0, 0, 0, 0};
        // Inside quotes a CR refuses the entry, under the character count, while a LF is kept in
        // the type.
        QTest::newRow("CSV: CR en un tipo entre comillas")
            << QByteArray("name,type\na,\"x\ry\"\nb,\"x\ny\"\n") << false << QList<QByteArray>{"b", "", "x\ny"}
            << QList<int>{0, 0, 1, 0, 0};
        QTest::newRow("Windows-1252 en una lista")
            << QByteArray("Caf\xe9\n") << false << QList<QByteArray>{A("Café"), "", Defecto}
            << QList<int>{0, 0, 0, 0, 0};
        QTest::newRow("pegado: UTF-8, un carácter que falta en Windows-1252")
            << QString::fromUtf8("café.example\nΩmega.example\n").toUtf8() << true
            << QList<QByteArray>{A("café.example"), "", Defecto} << QList<int>{0, 0, 1, 0, 0};
        QTest::newRow("pegado: un solo nombre")
            << QByteArray("  srv.example  ") << true << QList<QByteArray>{"srv.example", "", Defecto}
            << QList<int>{0, 0, 0, 0, 0};
        QTest::newRow("pegado: Tolvena en UTF-8")
            << QString::fromUtf8("Año\r\n10.0.0.1\r\nCámara\r\n").toUtf8() << true
            << QList<QByteArray>{A("Año"), "10.0.0.1", A("Cámara")} << QList<int>{0, 0, 0, 0, 0};
        // The first record has an address and a type but an empty name line, so it counts as no
        // entry. The second ends in an empty type and is kept.
        QTest::newRow("Tolvena sin nombre") << QByteArray("\r\n10.0.0.1\r\nWeb\r\nb\r\n10.0.0.2\r\n\r\n") << false
                                            << QList<QByteArray>{"b", "10.0.0.2", ""} << QList<int>{1, 0, 0, 0, 0};
        // Reading stops at the 1a byte: "dos", just before it, is still an entry, and "tres" is
        // dropped without being counted.
        QTest::newRow("Ctrl-Z termina el texto")
            << QByteArray("uno\ndos\x1atres\n") << false << QList<QByteArray>{"uno", "", Defecto, "dos", "", Defecto}
            << QList<int>{0, 0, 0, 0, 0};
        // Repeated names are not merged at this stage; both entries come back in file order, each
        // with its own address.
        QTest::newRow("nombres repetidos, todos leídos")
            << QByteArray("10.0.0.1 a\n10.0.0.2 a\n") << false
            << QList<QByteArray>{"a", "10.0.0.1", Defecto, "a", "10.0.0.2", Defecto} << QList<int>{0, 0, 0, 0, 0};
        // Spaces inside quotes belong to the name, unlike those around the pasted name above. The
        // last row ends before the name column, so it counts as no entry.
        QTest::newRow("CSV: comillas que guardan espacios, fila corta")
            << QByteArray("ip,name\n10.0.0.1,\" srv \"\n10.0.0.2\n") << false
            << QList<QByteArray>{" srv ", "10.0.0.1", Defecto} << QList<int>{1, 0, 0, 0, 0};
    }
    void textos() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, pegado);
        QFETCH(QList<QByteArray>, entradas);
        QFETCH(QList<int>, omitidas);
        // Pasted rows state their encoding as UTF-8; the others leave it to be worked out from the
        // bytes, as a file's must be.
        const Importacion r = LeerImportacion(bytes, Defecto, pegado ? Codificacion::Utf8 : Codificacion::Deducida);
        QCOMPARE(Contenido(r.entradas), entradas);
        QCOMPARE(Cuentas(r.omitidas), omitidas);
    }

    // What a hosts file holds as an address: inet_pton's forms, IPv4 without leading zeros.
    void direcciones_data() {
        QTest::addColumn<QByteArray>("texto");
        QTest::addColumn<bool>("v4");
        QTest::addColumn<bool>("ip");
        for (const auto& [t, a, b] : std::initializer_list<std::tuple<const char*, bool, bool>>{
                 {"10.0.0.1", true, true},
                 {"255.255.255.255", true, true},
                 {"010.0.0.1", false, false},
                 {"10.0.1", false, false},
                 {"256.0.0.1", false, false},
                 {"1.2.3.4 ", false, false},
                 {"::1", false, true},
                 {"2001:db8::15", false, true},
                 {"::ffff:10.0.0.1", false, true},
                 {"fe80::1%eth0", false, false},
                 {"1::2::3", false, false},
                 {"<Host not found>", false, false},
             })
            QTest::newRow(t) << QByteArray(t) << a << b;
    }
    void direcciones() {
        QFETCH(QByteArray, texto);
        QFETCH(bool, v4);
        QFETCH(bool, ip);
        // Only acceptance is checked, not the value LeerIPv4 returns.
        QCOMPARE(LeerIPv4(texto).has_value(), v4);
        QCOMPARE(EsDireccionIP(texto), ip);
    }

    // The apostrophe the CSV export puts before what a spreadsheet takes for a formula goes, once;
    // any other stays.
    void apostrofos_data() {
        // The first column is raw CSV, not the cell's value: in the HYPERLINK row the outer quotes
        // go and each doubled quote becomes one before the apostrophe is considered.
        QTest::addColumn<QByteArray>("celda");
        QTest::addColumn<QByteArray>("texto");
        for (const auto& [celda, texto] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"'=1+1", "=1+1"},
                 {"\"'=HYPERLINK(\"\"http://x\"\")\"", "=HYPERLINK(\"http://x\")"},
                 {"'+cmd", "+cmd"},
                 {"'-1", "-1"},
                 {"'@SUM(A1:A9)", "@SUM(A1:A9)"},
                 {"''=x", "'=x"},
                 {"'abc", "'abc"},
                 {"'", "'"},
                 {"=sin", "=sin"},
             })
            QTest::newRow(celda) << QByteArray(celda) << QByteArray(texto);
    }
    void apostrofos() {
        QFETCH(QByteArray, celda);
        QFETCH(QByteArray, texto);
        // The cell under test is the name, and the fixed type cell covers one more case in every
        // row: an apostrophe before a tab is dropped and the tab stays.
        const Importacion r = LeerImportacion("Servidor,Tipo\n" + celda + ",'\tWeb\n", Defecto);
        // The extra parentheses keep the macro from splitting its arguments at the commas inside
        // the braces.
        QCOMPARE(Contenido(r.entradas), (QList<QByteArray>{texto, "", "\tWeb"}));
    }

    // A quote never closed takes its record, counted, and nothing after it; closed quotes hold a
    // line break in one field.
    void comillasAbiertas() {
        // The quote before "roto" is never closed. The thousand good rows after it show whether
        // reading resumes on the very next line or the open quote swallows the rest.
        QByteArray csv = "Servidor,IP\nprimero,10.0.0.1\n\"roto,10.0.0.2\n";
        for (int i = 0; i < 1000; ++i)
            csv += "h" + QByteArray::number(i) + ",10.1." + QByteArray::number(i / 250) + '.' +
                   QByteArray::number(i % 250) + "\n";
        Importacion r = LeerImportacion(csv, Defecto);
        // One row before the broken one plus the thousand after it. The last has i = 999, so its
        // address ends in 999 / 250 = 3 and 999 % 250 = 249.
        QCOMPARE(r.entradas.size(), size_t(1001));
        QCOMPARE(r.entradas[1].nombre, QByteArray("h0"));
        QCOMPARE(r.entradas.back().ip, QByteArray("10.1.3.249"));
        QCOMPARE(Cuentas(r.omitidas), (QList<int>{0, 0, 0, 0, 1}));

        // The opposite case: with the quotes closed, the line break stays within the type and the
        // comma within the name "c,", and nothing is left out.
        r = LeerImportacion("name,type\n\"a\",\"x\ny\"\nb,z\n\"c,\",w\n", Defecto);
        QCOMPARE(Contenido(r.entradas), (QList<QByteArray>{"a", "", "x\ny", "b", "", "z", "c,", "", "w"}));
        QCOMPARE(r.omitidas.Total(), 0);
    }

    void utf16_data() {
        QTest::addColumn<bool>("bigEndian");
        QTest::newRow("LE") << false;
        QTest::newRow("BE") << true;
    }
    void utf16() {
        QFETCH(bool, bigEndian);
        const QString texto = QString::fromUtf8("Servidor;Dirección IP;Tipo\r\ncafé.example;10.0.0.1;Cámara\r\n");
        // The byte order mark is FE FF for big endian and FF FE for little endian. No encoding is
        // passed below, so these two bytes are what announces UTF-16 and its order.
        QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        // Each 16-bit unit is split by hand, so the bytes do not depend on the machine's own
        // order. "ó" is U+00F3 and gives 00 F3 in big endian, F3 00 in little endian.
        for (const QChar c : texto) {
            const char alto = static_cast<char>(c.unicode() >> 8);
            const char bajo = static_cast<char>(c.unicode() & 0xFF);
            bytes.append(bigEndian ? alto : bajo).append(bigEndian ? bajo : alto);
        }
        const Importacion r = LeerImportacion(bytes, Defecto);
        QCOMPARE(r.clase, ClaseImportacion::Csv);
        QCOMPARE(Contenido(r.entradas), (QList<QByteArray>{A("café.example"), "10.0.0.1", A("Cámara")}));
    }

    // Given no type of its own, a record with none leaves its type null for the caller; a type
    // read, even empty, is never null.
    void sinTipo_data() {
        // One flag per entry, true where its type must be null. In CSV the quotes decide: a bare
        // empty cell counts as no type, while "" counts as a type that was read.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<bool>>("nulos");
        QTest::newRow("hosts") << QByteArray("10.0.0.1 a\n10.0.0.2 b # Web\n") << QList<bool>{true, false};
        QTest::newRow("Tolvena, tipo vacío") << QByteArray("a\r\n10.0.0.1\r\n\r\n") << QList<bool>{false};
        QTest::newRow("CSV") << QByteArray("name,type\na,\nb,Web\n") << QList<bool>{true, false};
        QTest::newRow("CSV, tipo vacío entre comillas") << QByteArray("name,type\na,\"\"\n") << QList<bool>{false};
        QTest::newRow("CSV sin tipo") << QByteArray("name,ip\na,10.0.0.1\n") << QList<bool>{true};
        QTest::newRow("lista") << QByteArray("uno\n") << QList<bool>{true};
    }
    void sinTipo() {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<bool>, nulos);
        // A null default stands for no type given, in place of the one the other tests pass.
        const Importacion r = LeerImportacion(bytes, QByteArray());
        QList<bool> vistos;
        // isNull is asked for directly because QByteArray compares null and empty as equal, so
        // comparing the types themselves would not tell the two apart.
        for (const Entrada& e : r.entradas)
            vistos << e.tipo.isNull();
        QCOMPARE(vistos, nulos);
    }

    void sistema() {
        // fe80:: is a link-local address a user may list, not the system's own line.
        const Importacion r = LeerImportacion("fe80::1 enlace\n127.255.0.1 bucle\n128.0.0.1 fuera\n", Defecto);
        QCOMPARE(Contenido(r.entradas),
                 (QList<QByteArray>{"enlace", "fe80::1", Defecto, "fuera", "128.0.0.1", Defecto}));
        QCOMPARE(r.omitidas.sistema, 1);
    }
};

// Supplies main with a core application only, so the tests need no display. The .moc include below
// is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(PruebaImportacion)
#include "tst_importacion.moc"
