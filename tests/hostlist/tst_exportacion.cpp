// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/DatosFichero.h"
#include "hostlist/EInOutError.h"
#include "hostlist/Exportacion.h"
#include "hostlist/FicheroTexto.h"
#include "hostlist/Importacion.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/ListaTipos.h"
#include "support/ApoyoPruebas.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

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

QList<QByteArray> Contenido(const ListaEntradas& l) {
    QList<QByteArray> r;
    for (int i = 0; i < l.Cuenta(); ++i)
        r << l.EntradaEn(i).nombre << l.EntradaEn(i).ip << l.EntradaEn(i).tipo;
    return r;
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
                                           "v6.example.org,2001:db8::1,\r\n");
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
        QTest::newRow("hosts") << FormatoExportacion::Hosts << ClaseImportacion::Hosts
                               << QList<QByteArray>{A("bücher.example"), A("café"), "v6.example.org"};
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
                esperada.InsertarEntrada(e.nombre, e.ip, e.tipo);
        QCOMPARE(Contenido(vuelta), Contenido(esperada));
    }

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
        GuardarDatos(lista, tipos, guardado);
        QFile f(guardado);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray enOrden = f.readAll();
        QTest::newRow("en orden") << enOrden;
        QTest::newRow("en orden, el último a medias") << enOrden + "zeta\r\n10.0.0.1";
        QTest::newRow("en orden, Ctrl-Z dentro") << enOrden + "zeta\r\n10.0\x1A.0.1\r\nWeb\r\n";
        QTest::newRow("en orden, LF suelto") << LineasCRLF({"a\nb", "10.0.0.1", "Web", "c", "10.0.0.2", "x\ny"});
        QTest::newRow("otro orden") << LineasCRLF({"zeta", "10.0.0.1", "Web", "alfa", "10.0.0.2", "DNS"});
        QTest::newRow("un nombre dos veces")
            << LineasCRLF({"alfa", "10.0.0.1", "Web", "alfa", "10.0.0.2", "DNS", "beta", "10.0.0.3", ""});
        QTest::newRow("vacío") << QByteArray();
    }
    void ficheroComoSuLista() {
        QFETCH(QByteArray, fichero);
        QTemporaryDir dir;
        const QString ruta = dir.filePath(QStringLiteral("IP_Data.dat"));
        EscribirBytes(ruta, fichero);
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        LectorTexto lector(ruta);
        lista.InsertarVarias(RegistrosDeTexto(lector));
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
