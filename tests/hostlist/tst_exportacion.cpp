// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/Ansi.h"
#include "hostlist/DatosFichero.h"
#include "hostlist/EInOutError.h"
#include "hostlist/Exportacion.h"
#include "hostlist/FicheroTexto.h"
#include "hostlist/Importacion.h"
#include "hostlist/LectorCsv.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/ListaTipos.h"
#include "hostlist/Registros.h"
#include "hostlist/TextoDireccion.h"
#include "support/ApoyoPruebas.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

// Exports one sample list as CSV, as a hosts file and as Tolvena text, and compares the result
// byte for byte. The sample goes in unsorted and the expected bytes are in name order, so the
// order ListaEntradas keeps is tested too. The round trip passes the exported bytes through
// LeerImportacion into a second list and compares it with one built directly from the sample.
// Tests share only that constant sample; each builds its own ListaTipos first, because a
// ListaEntradas is constructed on it.
Q_DECLARE_METATYPE(FormatoExportacion)

namespace {

// International names in lower case: a hosts file holds their IDNA form, which has no case.
// Windows-1252 text, a placeholder, an IPv6 address, an international name, a name with a blank,
// and texts that need CSV's quotes.
const std::vector<Entrada> Muestra{
    {A("café"), "10.0.0.3", A("Cafetería, bar")},
    {"beta", SinResolver, "Web"},
    {"v6.example.org", "2001:db8::1", ""},
    {"mi servidor", "10.0.0.9", "Dice \"hola\""},
    {A("bücher.example"), "10.0.0.4", A("Librería")},
};

// Gives three items per entry in list order, so comparing two results checks the order as well as
// the content.
QList<QByteArray> Contenido(const ListaEntradas& l) {
    QList<QByteArray> r;
    for (int i = 0; i < l.Cuenta(); ++i)
        r << l.EntradaEn(i).nombre << l.EntradaEn(i).ip << l.EntradaEn(i).tipo;
    return r;
}

bool ConControl(const QByteArray& t) {
    return std::any_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; });
}

// A text the data file can hold (any byte but CR and Ctrl-Z), drawn so that the forms that matter
// come often: an address, the placeholder, a formula's sign, a line break with a forged line.
QByteArray TextoAlAzar(QRandomGenerator& g) {
    switch (g.bounded(8)) {
    case 0:
        return "10." + QByteArray::number(g.bounded(256)) + '.' + QByteArray::number(g.bounded(256)) + ".1";
    case 1:
        return SinResolver;
    case 2:
        return QByteArray(1, "=+-@\t'"[g.bounded(6)]) + "1+1";
    case 3:
        return "web\n6.6.6.6\tbank.example";
    case 4:
        return "h" + QByteArray::number(g.bounded(1000)) + ".example";
    default: {
        QByteArray t;
        for (int i = g.bounded(10); i > 0; --i) {
            char c;
            do
                c = static_cast<char>(g.bounded(256));
            while (c == '\r' || c == '\x1a');
            t += c;
        }
        return t;
    }
    }
}

// As a hosts file can hold it live: an IP address and a name whose ASCII form has no blank,
// control or comment sign.
bool Exportable(const Entrada& e) {
    const auto limpio = [](const QByteArray& t) {
        return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](char c) {
            return static_cast<unsigned char>(c) > ' ' && c != '#' && c != 127;
        });
    };
    const std::optional<QByteArray> ascii = NombreAscii(e.nombre);
    return EsDireccionIP(e.ip) && limpio(e.nombre) && ascii && limpio(*ascii) &&
           std::all_of(ascii->begin(), ascii->end(), [](char c) { return static_cast<unsigned char>(c) < 128; });
}

} // namespace

class PruebaExportacion : public QObject {
    Q_OBJECT
private slots:
    void bytes_data() {
        QTest::addColumn<FormatoExportacion>("formato");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("CSV") << FormatoExportacion::Csv
                             << QByteArray("\xEF\xBB\xBF"
                                           "Servidor,Direcci\xC3\xB3n IP,Tipo\r\n"
                                           "beta,<Host not found>,Web\r\n"
                                           "b\xC3\xBC"
                                           "cher.example,10.0.0.4,Librer\xC3\xAD"
                                           "a\r\n"
                                           "caf\xC3\xA9,10.0.0.3,\"Cafeter\xC3\xAD"
                                           "a, bar\"\r\n"
                                           "mi servidor,10.0.0.9,\"Dice \"\"hola\"\"\"\r\n"
                                           "v6.example.org,2001:db8::1,\"\"\r\n");
        QTest::newRow("hosts") << FormatoExportacion::Hosts
                               << QByteArray("# <Host not found>\tbeta\t# Web\n"
                                             "10.0.0.4\txn--bcher-kva.example\t# Librer\xC3\xAD"
                                             "a\n"
                                             "10.0.0.3\txn--caf-dma\t# Cafeter\xC3\xAD"
                                             "a, bar\n"
                                             "# 10.0.0.9\tmi servidor\t# Dice \"hola\"\n"
                                             "2001:db8::1\tv6.example.org\n");
        QTest::newRow("Tolvena") << FormatoExportacion::Tolvena
                                 << LineasCRLF({"beta", SinResolver, "Web", A("bücher.example"), "10.0.0.4",
                                                A("Librería"), A("café"), "10.0.0.3", A("Cafetería, bar"),
                                                "mi servidor", "10.0.0.9", "Dice \"hola\"", "v6.example.org",
                                                "2001:db8::1", ""});
    }
    void bytes() {
        QFETCH(FormatoExportacion, formato);
        QFETCH(QByteArray, bytes);
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        lista.InsertarVarias(Muestra);
        QCOMPARE(Exportar(lista, formato), bytes);

        DirectorioTemporal dir;
        ExportarAFichero(lista, formato, QStringLiteral("salida"));
        QCOMPARE(LeerBytes(QStringLiteral("salida")), bytes);
        // A file that may not be written stays as it was.
        EscribirBytes(QStringLiteral("fija"), "antes");
        QFile::setPermissions(QStringLiteral("fija"), QFileDevice::ReadOwner);
        ComoUsuarioCorriente usuario;
        if (usuario.Listo())
            QCOMPARE(MensajeDe([&] { ExportarAFichero(lista, formato, QStringLiteral("fija")); }),
                     QStringLiteral("File access denied"));
    }

    void listaVacia() {
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        QCOMPARE(Exportar(lista, FormatoExportacion::Csv),
                 QByteArray("\xEF\xBB\xBFServidor,Direcci\xC3\xB3n IP,Tipo\r\n"));
        QCOMPARE(Exportar(lista, FormatoExportacion::Hosts), QByteArray());
        QCOMPARE(Exportar(lista, FormatoExportacion::Tolvena), QByteArray());
    }

    // Exported and imported into an empty list, the entries come back (from a hosts file, those it
    // could hold); every kind is recognised from what the export wrote.
    void idaYVuelta_data() {
        QTest::addColumn<FormatoExportacion>("formato");
        QTest::addColumn<ClaseImportacion>("clase");
        QTest::addColumn<QList<QByteArray>>("nombres");
        QTest::newRow("CSV") << FormatoExportacion::Csv << ClaseImportacion::Csv << QList<QByteArray>{};
        // An entry without an address comes back from its comment line, to be looked up.
        QTest::newRow("hosts") << FormatoExportacion::Hosts << ClaseImportacion::Hosts
                               << QList<QByteArray>{A("bücher.example"), A("café"), "v6.example.org", "beta"};
        QTest::newRow("Tolvena") << FormatoExportacion::Tolvena << ClaseImportacion::Tolvena << QList<QByteArray>{};
    }
    void idaYVuelta() {
        QFETCH(FormatoExportacion, formato);
        QFETCH(ClaseImportacion, clase);
        QFETCH(QList<QByteArray>, nombres);
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        lista.InsertarVarias(Muestra);

        // The type an entry takes when its kind carries none: the empty type comes back as itself.
        const Importacion leida = LeerImportacion(Exportar(lista, formato), QByteArray());
        QCOMPARE(leida.clase, clase);
        QCOMPARE(leida.omitidas.Total(), 0);
        ListaTipos tiposVuelta;
        ListaEntradas vuelta(tiposVuelta);
        vuelta.InsertarVarias(leida.entradas);

        ListaTipos tiposEsperados;
        ListaEntradas esperada(tiposEsperados);
        for (const Entrada& e : Muestra)
            if (nombres.isEmpty() || nombres.contains(e.nombre))
                esperada.InsertarEntrada(e.nombre, clase == ClaseImportacion::Hosts && e.ip == SinResolver ? "" : e.ip,
                                         e.tipo);
        QCOMPARE(Contenido(vuelta), Contenido(esperada));
    }

    // What a spreadsheet would run goes out behind an apostrophe and comes back as it was; a hosts
    // export of texts with line breaks keeps one line per entry, the forged rest in a comment.
    void inyecciones() {
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        lista.InsertarVarias({{"=HYPERLINK(\"http://x\")", "10.0.0.1", "=1+1"},
                              {"+cmd", "10.0.0.2", "\tWeb"},
                              {"@SUM(A1:A9)", "10.0.0.3", "-2"},
                              {"'=ya", "10.0.0.4", "'sin"},
                              {"evil\n6.6.6.7 mail.example", "10.0.0.5", "web\n6.6.6.6\tbank.example"},
                              {"sano", "10.0.0.6", "web\n6.6.6.6\tbank.example"}});
        QCOMPARE(Exportar(lista, FormatoExportacion::Csv),
                 QByteArray("\xEF\xBB\xBF"
                            "Servidor,Direcci\xC3\xB3n IP,Tipo\r\n"
                            "'@SUM(A1:A9),10.0.0.3,'-2\r\n"
                            "'+cmd,10.0.0.2,'\tWeb\r\n"
                            "\"'=HYPERLINK(\"\"http://x\"\")\",10.0.0.1,'=1+1\r\n"
                            "''=ya,10.0.0.4,'sin\r\n"
                            "\"evil\n6.6.6.7 mail.example\",10.0.0.5,\"web\n6.6.6.6\tbank.example\"\r\n"
                            "sano,10.0.0.6,\"web\n6.6.6.6\tbank.example\"\r\n"));
        QCOMPARE(Exportar(lista, FormatoExportacion::Hosts),
                 QByteArray("10.0.0.3\t@SUM(A1:A9)\t# -2\n"
                            "10.0.0.2\t+cmd\t#  Web\n"
                            "10.0.0.1\t=HYPERLINK(\"http://x\")\t# =1+1\n"
                            "10.0.0.4\t'=ya\t# 'sin\n"
                            "# 10.0.0.5\tevil 6.6.6.7 mail.example\t# web 6.6.6.6 bank.example\n"
                            "10.0.0.6\tsano\t# web 6.6.6.6 bank.example\n"));
        const Importacion vuelta = LeerImportacion(Exportar(lista, FormatoExportacion::Csv), QByteArray());
        QCOMPARE(vuelta.omitidas.control, 1);
        ListaTipos tiposVuelta;
        ListaEntradas otra(tiposVuelta);
        otra.InsertarVarias(vuelta.entradas);
        lista.Eliminar(lista.PosicionDe("evil\n6.6.6.7 mail.example"));
        QCOMPARE(Contenido(otra), Contenido(lista));
    }

    // Random entries, any bytes the data file can hold: each export gives each entry one line (a
    // hosts file, one live line for each entry it can hold and no other), and the CSV and Tolvena
    // exports give every entry back whose name the import takes.
    void alAzar() {
        const quint32 semilla = QRandomGenerator::global()->generate();
        QRandomGenerator g(semilla);
        const QByteArray nota = "semilla " + QByteArray::number(semilla);
        for (int vuelta = 0; vuelta < 200; ++vuelta) {
            // A list as people keep them has at least one looked-up address.
            std::vector<Entrada> entradas{{"primero", "10.0.0.1", "Web"}};
            for (int i = g.bounded(12); i > 0; --i)
                entradas.push_back({TextoAlAzar(g), TextoAlAzar(g), TextoAlAzar(g)});
            ListaTipos tipos;
            ListaEntradas lista(tipos);
            lista.InsertarVarias(entradas);

            const QByteArray hosts = Exportar(lista, FormatoExportacion::Hosts);
            QVERIFY2(!hosts.contains('\r') && hosts.endsWith('\n'), nota);
            const QList<QByteArray> lineas = hosts.chopped(1).split('\n');
            QCOMPARE(lineas.size(), lista.Cuenta());
            for (int i = 0; i < lista.Cuenta(); ++i) {
                const Entrada e = lista.EntradaEn(i);
                const QByteArray& l = lineas[i];
                const QByteArray vivo = (l.contains('#') ? l.left(l.indexOf('#')) : l).trimmed();
                QVERIFY2(Exportable(e) ? !l.startsWith('#') && vivo == e.ip + '\t' + *NombreAscii(e.nombre)
                                       : l.startsWith("# "),
                         nota + ": " + l);
            }

            const QByteArray csv = Exportar(lista, FormatoExportacion::Csv);
            LectorCsv lector(csv, ',');
            lector.SiguienteRegistro();
            int registros = 0;
            while (!lector.Fin()) {
                const std::vector<LectorCsv::Campo> campos = lector.SiguienteRegistro();
                QVERIFY2(!lector.Roto() && campos.size() == 3, nota);
                for (const LectorCsv::Campo& c : campos)
                    QVERIFY2(c.texto.isEmpty() || !QByteArray("=+-@\t\r").contains(c.texto.front()),
                             nota + ": " + c.texto);
                ++registros;
            }
            QCOMPARE(registros, lista.Cuenta());

            for (const FormatoExportacion formato : {FormatoExportacion::Csv, FormatoExportacion::Tolvena}) {
                const Importacion leida = LeerImportacion(Exportar(lista, formato), QByteArray());
                ListaTipos tiposVuelta;
                ListaEntradas otra(tiposVuelta);
                otra.InsertarVarias(leida.entradas);
                ListaTipos tiposEsperados;
                ListaEntradas esperada(tiposEsperados);
                int conControl = 0;
                for (int i = 0; i < lista.Cuenta(); ++i) {
                    const Entrada e = lista.EntradaEn(i);
                    conControl += ConControl(e.nombre);
                    if (!e.nombre.isEmpty() && !ConControl(e.nombre))
                        esperada.InsertarEntrada(e.nombre, e.ip, e.tipo);
                }
                QVERIFY2(leida.clase ==
                             (formato == FormatoExportacion::Csv ? ClaseImportacion::Csv : ClaseImportacion::Tolvena),
                         nota);
                QVERIFY2(Contenido(otra) == Contenido(esperada), nota);
                QCOMPARE(leida.omitidas.control, conControl);
            }
            // What the data file itself reads back from the Tolvena export.
            LectorTexto fichero = LectorTexto::DesdeBytes(Exportar(lista, FormatoExportacion::Tolvena));
            QCOMPARE(static_cast<int>(LeerRegistros(fichero).size()), lista.Cuenta());
        }
    }

    // Names match exactly, in lower case; an unknown one gives a result that tests false, not a
    // default format.
    void formatos() {
        QCOMPARE(FormatoDeNombre(u"csv"), FormatoExportacion::Csv);
        QCOMPARE(FormatoDeNombre(u"hosts"), FormatoExportacion::Hosts);
        QCOMPARE(FormatoDeNombre(u"tolvena"), FormatoExportacion::Tolvena);
        QVERIFY(!FormatoDeNombre(u"CSV"));
        QVERIFY(!FormatoDeNombre(u"xml"));
    }

    // A data file exported as it is read gives what its list gives, whatever order the file is in and
    // wherever its pieces are cut: in list order (as a save leaves it), in another order, a name twice,
    // a last record cut short, Ctrl-Z in the middle, an LF of its own, a CR LF split between pieces.
    void ficheroComoSuLista_data() {
        QTest::addColumn<QByteArray>("fichero");
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        lista.InsertarVarias(Muestra);
        QTemporaryDir dir;
        const QString guardado = dir.filePath(QStringLiteral("IP_Data.dat"));
        EscribirFicheroDatos(lista, tipos, guardado);
        QFile f(guardado);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray enOrden = f.readAll();
        f.close();
        QTest::newRow("en orden") << enOrden;
        QTest::newRow("en orden, el último a medias") << enOrden + "zeta\r\n10.0.0.1";
        QTest::newRow("en orden, Ctrl-Z dentro") << enOrden + "zeta\r\n10.0\x1A.0.1\r\nWeb\r\n";
        QTest::newRow("en orden, LF suelto") << LineasCRLF({"a\nb", "10.0.0.1", "Web", "c", "10.0.0.2", "x\ny"});
        QTest::newRow("otro orden") << LineasCRLF({"zeta", "10.0.0.1", "Web", "alfa", "10.0.0.2", "DNS"});
        QTest::newRow("un nombre dos veces")
            << LineasCRLF({"alfa", "10.0.0.1", "Web", "alfa", "10.0.0.2", "DNS", "beta", "10.0.0.3", ""});
        QTest::newRow("vacío") << QByteArray();
        // More pieces than are worked on at once, so pieces are used again; the one pair out of
        // order lies far after the first pieces handed on.
        std::vector<Entrada> muchas;
        for (int i = 0; i < 100; ++i)
            muchas.push_back({"servidor-" + QByteArray::number(i).rightJustified(3, '0'),
                              "10.0." + QByteArray::number(i / 256) + '.' + QByteArray::number(i % 256), "Web"});
        ListaTipos tiposMuchas;
        ListaEntradas listaMuchas(tiposMuchas);
        listaMuchas.InsertarVarias(muchas);
        EscribirFicheroDatos(listaMuchas, tiposMuchas, guardado);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray muchasEnOrden = f.readAll();
        f.close();
        QTest::newRow("en orden, muchas piezas") << muchasEnOrden;
        QByteArray cambiadas = muchasEnOrden;
        const QByteArray a = "servidor-090\r\n10.0.0.90\r\nWeb\r\n";
        const QByteArray b = "servidor-091\r\n10.0.0.91\r\nWeb\r\n";
        cambiadas.replace(a + b, b + a);
        QVERIFY(cambiadas != muchasEnOrden);
        QTest::newRow("muchas piezas, dos cambiadas al final") << cambiadas;
    }
    void ficheroComoSuLista() {
        QFETCH(QByteArray, fichero);
        QTemporaryDir dir;
        const QString ruta = dir.filePath(QStringLiteral("IP_Data.dat"));
        EscribirBytes(ruta, fichero);
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        LectorTexto lector(ruta);
        lista.InsertarVarias(lector);
        for (const FormatoExportacion formato :
             {FormatoExportacion::Csv, FormatoExportacion::Hosts, FormatoExportacion::Tolvena}) {
            const QByteArray esperado = Exportar(lista, formato);
            for (const qsizetype pieza : {qsizetype{1}, qsizetype{7}, qsizetype{1} << 22}) {
                QByteArray escrito;
                ExportarFichero(
                    ruta, formato, [&escrito](QByteArrayView b) { escrito.append(b); }, pieza);
                QCOMPARE(escrito, esperado);
            }
        }
    }
    void ficheroQueNoEsta() {
        QTemporaryDir dir;
        QByteArray escrito;
        ExportarFichero(dir.filePath(QStringLiteral("IP_Data.dat")), FormatoExportacion::Tolvena,
                        [&escrito](QByteArrayView b) { escrito.append(b); });
        QCOMPARE(escrito, QByteArray());
        QVERIFY_THROWS_EXCEPTION(EInOutError,
                                 ExportarFichero(dir.path(), FormatoExportacion::Csv, [](QByteArrayView) {}));
    }
};

QTEST_GUILESS_MAIN(PruebaExportacion)
#include "tst_exportacion.moc"
