// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/Claves.h"
#include "hostlist/Colacion.h"
#include "hostlist/FicheroTexto.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/ListaPreparada.h"
#include "hostlist/ListaTipos.h"
#include "hostlist/RegistrosDeTexto.h"
#include "support/ApoyoPruebas.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <vector>

class PruebaListaEntradas : public QObject {
    Q_OBJECT
private slots:
    void init() { qputenv("LC_ALL", "es_ES.UTF-8"); }

    void localeDelEntorno_data() {
        QTest::addColumn<QByteArray>("lcAll");
        QTest::addColumn<QByteArray>("lcCollate");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QByteArray>("locale");
        QTest::newRow("LC_ALL primero") << QByteArray("es_ES.UTF-8") << QByteArray("de_DE") << QByteArray("fr_FR")
                                        << QByteArray("es_ES");
        QTest::newRow("luego LC_COLLATE")
            << QByteArray() << QByteArray("de_DE.UTF-8") << QByteArray("fr_FR") << QByteArray("de_DE");
        QTest::newRow("luego LANG") << QByteArray() << QByteArray() << QByteArray("es_ES.ISO-8859-15@euro")
                                    << QByteArray("es_ES");
        QTest::newRow("C es raíz") << QByteArray("C.UTF-8") << QByteArray() << QByteArray("es_ES") << QByteArray();
        QTest::newRow("POSIX es raíz") << QByteArray("POSIX") << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("sin definir es raíz") << QByteArray() << QByteArray() << QByteArray() << QByteArray();
    }
    void localeDelEntorno() {
        QFETCH(QByteArray, lcAll);
        QFETCH(QByteArray, lcCollate);
        QFETCH(QByteArray, lang);
        QFETCH(QByteArray, locale);
        const auto poner = [](const char* variable, const QByteArray& valor) {
            valor.isEmpty() ? qunsetenv(variable) : qputenv(variable, valor);
        };
        poner("LC_ALL", lcAll);
        poner("LC_COLLATE", lcCollate);
        poner("LANG", lang);
        QCOMPARE(Colacion::LocaleDelEntorno(), locale);
    }

    void reemplazaPorNombreExacto() {
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        QAbstractItemModelTester probador(&lista, QAbstractItemModelTester::FailureReportingMode::QtTest);
        lista.InsertarEntrada("srv1", "10.0.0.1", "Web");
        lista.InsertarEntrada("srv2", "10.0.0.2", "Web");
        lista.InsertarEntrada("srv1", "10.0.0.9", "Mail");
        QCOMPARE(lista.Cuenta(), 2);
        const int pos = lista.PosicionDe("srv1");
        QCOMPARE(lista.EntradaEn(pos), (Entrada{"srv1", "10.0.0.9", "Mail"}));
        lista.InsertarEntrada("SRV1", "10.0.0.3", "Web");
        QCOMPARE(lista.Cuenta(), 3);
        QCOMPARE(lista.PosicionDe("nadie"), -1);
        // Removal and emptying, watched by the same checker.
        lista.Eliminar(lista.PosicionDe("srv2"));
        lista.Eliminar(lista.Cuenta()); // past the end: nothing
        QCOMPARE(lista.Cuenta(), 2);
        QCOMPARE(lista.PosicionDe("srv2"), -1);
        QCOMPARE(lista.EntradaEn(lista.PosicionDe("SRV1")), (Entrada{"SRV1", "10.0.0.3", "Web"}));
        lista.Vaciar();
        QCOMPARE(lista.Cuenta(), 0);
        lista.InsertarEntrada("srv1", "10.0.0.1", "Web");
        QCOMPARE(lista.PosicionDe("srv1"), 0);
    }

    // The name index after many insertions and removals, one by one and in bulk: every name still
    // listed is found at its row, every removed one is gone.
    void indiceTrasAltasYBajas() {
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        std::vector<Entrada> lote;
        for (int i = 0; i < 3000; ++i)
            lote.push_back({"b" + QByteArray::number(i * 7919 % 3000), "10.0.0.1", "Web"});
        lista.InsertarVarias(lote);
        for (int i = 0; i < 3000; ++i)
            lista.InsertarEntrada("u" + QByteArray::number(i), "10.0.0.2", "Mail");
        QSet<QByteArray> quitados;
        for (int i = 0; i < 6000; i += 3) {
            const QByteArray nombre = (i % 2 ? "b" : "u") + QByteArray::number(i / 2);
            lista.Eliminar(lista.PosicionDe(nombre));
            quitados.insert(nombre);
        }
        QCOMPARE(lista.Cuenta(), 6000 - quitados.size());
        for (int i = 0; i < 3000; ++i)
            for (const QByteArray& nombre : {"b" + QByteArray::number(i), "u" + QByteArray::number(i)}) {
                const int pos = lista.PosicionDe(nombre);
                if (quitados.contains(nombre)) {
                    QCOMPARE(pos, -1);
                } else {
                    QVERIFY(pos >= 0);
                    QCOMPARE(lista.EntradaEn(pos).nombre, nombre);
                }
            }
    }

    void ordenSegunModo_data() {
        QTest::addColumn<Orden>("modo");
        QTest::addColumn<QList<QByteArray>>("orden");
        QTest::newRow("por dirección") << Orden::PorIP << QList<QByteArray>{"perdido", "c", "b", "a"};
        QTest::newRow("por nombre") << Orden::PorNombre << QList<QByteArray>{"a", "b", "c", "perdido"};
        QTest::newRow("por tipo") << Orden::PorTipo << QList<QByteArray>{"b", "c", "a", "perdido"};
    }
    void ordenSegunModo() {
        QFETCH(Orden, modo);
        QFETCH(QList<QByteArray>, orden);
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        lista.SetModoOrden(modo);
        lista.InsertarEntrada("a", "192.168.1.20", "Web");
        lista.InsertarEntrada("b", "10.0.0.1", "Correo");
        lista.InsertarEntrada("perdido", "<Host not found>", "Zeta");
        lista.InsertarEntrada("c", "9.255.0.1", "Dns");
        QCOMPARE(Nombres(lista), orden);
    }

    // Addresses in the order a list sorted by them shows: IPv6 after every dotted IPv4 address,
    // numerically among themselves, the zone last; other texts by the dotted rule, including those
    // that come close to an IPv6 key. The names all fold to one text and the types are equal, so
    // the address decides under every mode. Whatever the locale: Danish reads "aa" as one letter.
    void ordenConIPv6_data() {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<Orden>("modo");
        for (const char* locale : {"es_ES.UTF-8", "C", "da_DK.UTF-8"})
            for (Orden modo : {Orden::PorIP, Orden::PorNombre, Orden::PorTipo})
                QTest::addRow("%s, modo %d", locale, int(modo)) << QByteArray(locale) << modo;
    }
    void ordenConIPv6() {
        QFETCH(QByteArray, locale);
        QFETCH(Orden, modo);
        qputenv("LC_ALL", locale);
        const QList<QByteArray> direcciones = {
            ":abc",                                               // a symbol before any digit
            "<Host not found>",                                   // 000.000.000.000
            "9.08193.03512.00000.00000.00000.00000.00000.00005 ", // 2001:db8::5's key typed in: 009.08193...
            "10.0.0.1",
            "192.168.1.20",
            "2001:db8::g", // no IPv6 address: among the 2s
            "255.255.255.255",
            "9:1", // the colon sorts before the IPv6 key's dot
            "::",
            "::1",
            "::ffff:192.0.2.1",
            "2001:db8::5",
            "2001:db8::aaaa",
            "2001:db8::ab00",
            "fe80::1",
            "fe80::1%eth0",
            "fe80::1%eth1",
            "fe80::2",
            "999.1.1.1",
            "desconocido",
        };
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        lista.SetModoOrden(modo);
        // Case variants of one name, inserted in reverse.
        const auto nombre = [](qsizetype i) {
            QByteArray n = "servidor";
            for (int b = 0; b < n.size(); ++b)
                if (i >> b & 1)
                    n[b] = char(n[b] - 'a' + 'A');
            return n;
        };
        for (qsizetype i = direcciones.size() - 1; i >= 0; --i)
            lista.InsertarEntrada(nombre(i), direcciones[i], "Web");
        QList<QByteArray> orden;
        for (int i = 0; i < lista.Cuenta(); ++i)
            orden << lista.EntradaEn(i).ip;
        QCOMPARE(orden, direcciones);
    }

    // Symbols before digits before letters; accents and case only break ties; hyphen and
    // apostrophe ignored unless the rest is equal; field boundaries play no part. Whatever the
    // locale: Thai, for one, would make punctuation ignorable by default.
    void propiedadesDelOrden_data() {
        QTest::addColumn<QByteArray>("locale");
        QTest::newRow("es_ES") << QByteArray("es_ES.UTF-8");
        QTest::newRow("raíz") << QByteArray("C");
        QTest::newRow("th_TH") << QByteArray("th_TH.UTF-8");
    }
    void propiedadesDelOrden() {
        QFETCH(QByteArray, locale);
        qputenv("LC_ALL", locale);
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        for (const char* n :
             {"WEB3", "WEB-2", "WEB1", "9x", "_x", "zeta", "ab", "abc", "O'NEIL", "ONEIL", "Ébano", "ebano"})
            lista.InsertarEntrada(A(n), "1.1.1.1", n == QByteArray("ab") ? "z" : "a");
        const QList<QByteArray> orden = Nombres(lista);
        const auto antes = [&](const char* x, const char* y) { return orden.indexOf(A(x)) < orden.indexOf(A(y)); };
        QVERIFY(antes("_x", "9x"));
        QVERIFY(antes("9x", "ab"));
        QVERIFY(antes("WEB1", "WEB-2"));
        QVERIFY(antes("WEB-2", "WEB3"));
        QVERIFY(antes("abc", "ab")); // ABCA... before ABZ...
        QVERIFY(antes("ebano", "Ébano"));
        QVERIFY(antes("Ébano", "O'NEIL"));
        QCOMPARE(qAbs(orden.indexOf("O'NEIL") - orden.indexOf("ONEIL")), 1);
        QVERIFY(antes("WEB3", "zeta"));
    }

    // The order comes from the first bytes of the sort key and the collator's comparisons, never
    // from whole sort keys: it must be the order the whole keys give, texts past the stack's
    // buffer, ignorable controls, ligatures and names sharing long beginnings included, and the key
    // bytes from any point on.
    void ordenComoElDeLasClavesEnteras_data() {
        QTest::addColumn<QByteArray>("locale");
        QTest::newRow("es_ES") << QByteArray("es_ES.UTF-8");
        QTest::newRow("raíz") << QByteArray("C");
        QTest::newRow("th_TH") << QByteArray("th_TH.UTF-8");
    }
    void ordenComoElDeLasClavesEnteras() {
        QFETCH(QByteArray, locale);
        qputenv("LC_ALL", locale);
        QList<QByteArray> textos{
            "",           "a",         "A",    "-",    "'",     "a-b",  "ab",          "A'B",         "\x01x",
            "x\x01",      "\x9c",      "OE",   "\xdf", "SS",    "\xe9", "E",           "\311bano",    "ebano",
            "9",          "_",         "\x80", "\xa0", "\xf1o", "NO",   "SRV12345678", "SRV12345679", "SRV-12345678",
            "SRV1234567", "\xd1O\xd1O"};
        textos << QByteArray(300, 'Z') << QByteArray(300, 'Z') + "-" << QByteArray(299, 'Z') + "\xe1";
        // Beginnings longer than the key words a load sorts by, told apart past them.
        for (const char* tras : {"ab", "AB", "a-b", "a'b", "-ab", "áb", "Áb", "ab1", "a-b1", "ü", "u", "U"})
            textos << "servidor-produccion-madrid-central-norte-" + A(tras);
        const Colacion colacion;
        const auto signo = [](int c) { return (c > 0) - (c < 0); };
        for (const QByteArray& a : textos) {
            const QByteArray claveA = colacion.ClaveOrden(a);
            quint64 palabras[3];
            colacion.PrefijoOrden(a, palabras, 3);
            for (int w = 0; w < 3; ++w) {
                quint64 esperada = 0;
                for (int i = w * 8; i < w * 8 + 8; ++i)
                    esperada = (esperada << 8) | (i < claveA.size() ? static_cast<unsigned char>(claveA[i]) : 0u);
                QCOMPARE(palabras[w], esperada);
            }
            QCOMPARE(colacion.PrefijoOrden(a), palabras[0]);
            for (const qsizetype desde : {qsizetype(1), qsizetype(24), qsizetype(40), claveA.size()}) {
                colacion.PrefijoOrden(a, palabras, 3, static_cast<size_t>(desde));
                for (qsizetype w = 0; w < 3; ++w) {
                    quint64 esperada = 0;
                    for (qsizetype i = desde + w * 8; i < desde + w * 8 + 8; ++i)
                        esperada = (esperada << 8) | (i < claveA.size() ? static_cast<unsigned char>(claveA[i]) : 0u);
                    QCOMPARE(palabras[w], esperada);
                }
            }
            for (const QByteArray& b : textos)
                QCOMPARE(signo(colacion.CompararOrden(a, b)), signo(claveA.compare(colacion.ClaveOrden(b))));
        }

        // The list, in bulk and one by one, against the whole keys' order.
        std::vector<Entrada> entradas;
        for (qsizetype i = 0; i < textos.size(); ++i)
            entradas.push_back({textos[(i * 7) % textos.size()], "1.1.1.1", i % 2 ? "t" : "T"});
        std::vector<Entrada> esperadas = entradas;
        std::sort(esperadas.begin(), esperadas.end(), [&](const Entrada& x, const Entrada& y) {
            const QByteArray kx = ConstruirClave(Orden::PorNombre, x);
            const QByteArray ky = ConstruirClave(Orden::PorNombre, y);
            if (const int c = colacion.ClaveOrden(kx).compare(colacion.ClaveOrden(ky)); c != 0)
                return c < 0;
            if (const int c = colacion.ClaveCompleta(kx).compare(colacion.ClaveCompleta(ky)); c != 0)
                return c < 0;
            return kx != ky ? kx < ky : x.nombre < y.nombre;
        });
        QList<QByteArray> nombres;
        for (const Entrada& e : esperadas)
            nombres << e.nombre;
        ListaTipos tiposA;
        ListaEntradas enBloque(tiposA);
        enBloque.InsertarVarias(entradas);
        QCOMPARE(Nombres(enBloque), nombres);
        ListaTipos tiposB;
        ListaEntradas unaAUna(tiposB);
        for (const Entrada& e : entradas)
            unaAUna.InsertarEntrada(e.nombre, e.ip, e.tipo);
        QCOMPARE(Nombres(unaAUna), nombres);
    }

    // A re-sort lays the entries out anew under the new mode: the list must be the one emptying
    // and loading them again in list order gives, small and big enough to take the parallel paths.
    void reordenarComoVaciarYCargar_data() {
        QTest::addColumn<int>("cuantos");
        QTest::newRow("pocas") << 40;
        QTest::newRow("muchas") << 40000;
    }
    void reordenarComoVaciarYCargar() {
        QFETCH(int, cuantos);
        std::vector<Entrada> entradas;
        for (int i = 0; i < cuantos; ++i)
            entradas.push_back({"h" + QByteArray::number((i * 7919) % cuantos) + (i % 3 ? "" : "-x"),
                                i % 11 ? "10.0." + QByteArray::number(i % 7) + "." + QByteArray::number(i % 250)
                                       : QByteArray("<Host not found>"),
                                i % 3 ? "Web" : A("Cámara")});
        const auto filas = [](const ListaEntradas& l) {
            QList<QByteArray> r;
            for (int i = 0; i < l.Cuenta(); ++i)
                r << l.EntradaEn(i).nombre << l.EntradaEn(i).ip << l.EntradaEn(i).tipo;
            return r;
        };
        for (const Orden antes : {Orden::PorIP, Orden::PorNombre, Orden::PorTipo})
            for (const Orden despues : {Orden::PorIP, Orden::PorNombre, Orden::PorTipo}) {
                ListaTipos tiposA;
                ListaEntradas reordenada(tiposA);
                reordenada.SetModoOrden(antes);
                reordenada.InsertarVarias(entradas);
                std::vector<Entrada> enOrden;
                for (int i = 0; i < reordenada.Cuenta(); ++i)
                    enOrden.push_back(reordenada.EntradaEn(i));
                reordenada.Reordenar(despues);

                ListaTipos tiposB;
                ListaEntradas cargada(tiposB);
                cargada.SetModoOrden(despues);
                cargada.InsertarVarias(enOrden);
                QCOMPARE(reordenada.ModoOrden(), despues);
                QCOMPARE(filas(reordenada), filas(cargada));
                QCOMPARE(Tipos(tiposA), Tipos(tiposB));
                for (int i = 0; i < cargada.Cuenta(); i += 97)
                    QCOMPARE(reordenada.PosicionDe(cargada.EntradaEn(i).nombre), i);
            }
    }

    // A load made apart keeps the sort mode and collation it was made under while the list goes on
    // changing, and gives what one insertion after another would, whatever form its records take.
    void cargaApartePorCadaOrigen_data() {
        QTest::addColumn<QString>("origen");
        QTest::addColumn<int>("cuantos");
        for (const char* origen : {"lector", "texto", "entradas", "vistas"}) {
            QTest::addRow("%s, pocas", origen) << QString::fromLatin1(origen) << 40;
            QTest::addRow("%s, muchas", origen) << QString::fromLatin1(origen) << 40000;
        }
    }
    void cargaApartePorCadaOrigen() {
        QFETCH(QString, origen);
        QFETCH(int, cuantos);
        std::vector<Entrada> entradas;
        for (int i = 0; i < cuantos; ++i) // a name in ten comes again later, with another address
            entradas.push_back({"h" + QByteArray::number((i * 7919) % (cuantos - cuantos / 10)) + (i % 3 ? "" : "-x"),
                                i % 11 ? "10.0." + QByteArray::number(i % 7) + "." + QByteArray::number(i % 250)
                                       : QByteArray("2001:db8::") + QByteArray::number(i % 50),
                                i % 3 ? "Web" : A("Cámara ") + QByteArray::number(i % 300)});
        const QByteArray bytes = Fichero(entradas);
        const auto filas = [](const ListaEntradas& l) {
            QList<QByteArray> r;
            for (int i = 0; i < l.Cuenta(); ++i)
                r << l.EntradaEn(i).nombre << l.EntradaEn(i).ip << l.EntradaEn(i).tipo;
            return r;
        };
        ListaTipos tiposUna;
        ListaEntradas unaAUna(tiposUna);
        unaAUna.SetModoOrden(Orden::PorIP);
        for (const Entrada& e : entradas)
            unaAUna.InsertarEntrada(e.nombre, e.ip, e.tipo);

        ListaTipos tipos;
        ListaEntradas lista(tipos);
        CargaLista carga = lista.NuevaCarga(Orden::PorIP);
        lista.SetModoOrden(Orden::PorTipo);
        lista.InsertarEntrada("antes", "1.1.1.1", "Otro");
        QTemporaryDir dir;
        const QString ruta = dir.filePath(QStringLiteral("IP_Data.dat"));
        EscribirBytes(ruta, bytes);
        LectorTexto lector(ruta);
        // Each address after its name's line end, as the file lays them out.
        std::vector<RegistroVista> vistas;
        const char* p = bytes.constData();
        for (const Entrada& e : entradas) {
            const char* const ip = p + e.nombre.size() + 2;
            const char* const tipo = ip + e.ip.size() + 2;
            vistas.push_back({QByteArrayView(p, e.nombre.size()), QByteArrayView(ip, e.ip.size()),
                              QByteArrayView(tipo, e.tipo.size())});
            p = tipo + e.tipo.size() + 2;
        }
        std::unique_ptr<ListaPreparada> preparada;
        if (origen == QLatin1String("lector"))
            preparada = carga.Preparar(lector);
        else if (origen == QLatin1String("texto"))
            preparada = carga.Preparar(RegistrosDeTexto(bytes, QByteArrayView(bytes)));
        else if (origen == QLatin1String("entradas"))
            preparada = carga.Preparar(entradas);
        else
            preparada = carga.Preparar({bytes, std::move(vistas)});
        lista.Sustituir(std::move(preparada));
        QCOMPARE(lista.ModoOrden(), Orden::PorIP);
        QCOMPARE(filas(lista), filas(unaAUna));
        tiposUna.AnadirTipo("Otro");
        QCOMPARE(Tipos(tipos), Tipos(tiposUna));
        for (int i = 0; i < unaAUna.Cuenta(); i += 97)
            QCOMPARE(lista.PosicionDe(unaAUna.EntradaEn(i).nombre), i);
    }

    void guionJuntoASuGemelo() {
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        for (const char* n : {"WEB0", "WEB-1", "WEB2", "WEB1", "WEB"})
            lista.InsertarEntrada(n, "1.1.1.1", "t");
        const QList<QByteArray> orden = Nombres(lista);
        QCOMPARE(qAbs(orden.indexOf("WEB-1") - orden.indexOf("WEB1")), 1);
    }

    // The count the "Tipo" column's width follows, after every insertion.
    void cuentaTrasCadaInsercion() {
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        QSignalSpy espia(&lista, &ListaEntradas::FilasAnadidas);
        for (int i = 1; i <= 13; ++i)
            lista.InsertarEntrada("s" + QByteArray::number(i), "1.1.1.1", "t");
        QCOMPARE(espia.last().at(0).toInt(), 13);
        QCOMPARE(espia.at(11).at(0).toInt(), 12);
        lista.InsertarEntrada("s1", "2.2.2.2", "t"); // replacing keeps 13
        QCOMPARE(espia.last().at(0).toInt(), 13);
        lista.Eliminar(0);
        lista.Eliminar(0);
        QCOMPARE(espia.count(), 14); // removal reports nothing
        lista.InsertarEntrada("nuevo", "1.1.1.1", "t");
        QCOMPARE(espia.last().at(0).toInt(), 12);
    }

    void anadirTipo() {
        ListaTipos tipos;
        QAbstractItemModelTester probador(&tipos, QAbstractItemModelTester::FailureReportingMode::QtTest);
        tipos.AnadirTipo("Cafe");
        tipos.AnadirTipo(A("café")); // folds to CAFE too
        tipos.AnadirTipo(A("árbol"));
        tipos.AnadirTipo(A("Árbol")); // ÁRBOL differs from ARBOL
        tipos.AnadirTipo("");
        tipos.AnadirTipo("");
        tipos.AnadirTipo("web");
        tipos.AnadirTipo("WEB");
        tipos.AnadirTipo("Base");
        QCOMPARE(Tipos(tipos), (QList<QByteArray>{"", A("Árbol"), A("árbol"), "Base", "Cafe", "web"}));
        tipos.Vaciar();
        QCOMPARE(tipos.Cuenta(), 0);
    }

    // Many types at once give the list one call each gives: into an empty list, and a few or many
    // among types already held.
    void anadirTiposIgualQueUnoAUno_data() {
        QTest::addColumn<int>("previos");
        QTest::addColumn<int>("nuevos");
        QTest::addColumn<int>("numeros"); // of the types' numbers
        QTest::newRow("en una lista vacía") << 0 << 500 << 997;
        QTest::newRow("unas pocas entre muchas") << 300 << 20 << 997;
        QTest::newRow("muchas entre muchas") << 300 << 5000 << 997;
        QTest::newRow("decenas entre miles") << 5000 << 200 << 99999;
        // Enough to be shared among threads: folds, keys and the sort in parts.
        QTest::newRow("miles en una lista vacía") << 0 << 40000 << 4999;
        QTest::newRow("miles entre muchas") << 300 << 40000 << 4999;
    }
    void anadirTiposIgualQueUnoAUno() {
        QFETCH(int, previos);
        QFETCH(int, nuevos);
        QFETCH(int, numeros);
        // Spellings of one fold, repeats, accents, hyphens: "Tipo-7", "TIPO 7", "tipo 7", "Típo 7".
        const auto texto = [numeros](int i) {
            static const char* const formas[] = {"Tipo-", "TIPO ", "tipo ", "T\xEDpo "};
            return QByteArray(formas[i % 4]) + QByteArray::number(i / 3 % numeros);
        };
        ListaTipos unoAUno, enBloque;
        for (int i = 0; i < previos; ++i) {
            unoAUno.AnadirTipo(texto(i * 7));
            enBloque.AnadirTipo(texto(i * 7));
        }
        std::vector<QByteArray> lote;
        for (int i = 0; i < nuevos; ++i)
            lote.push_back(texto(i * 13 + 1));
        for (const QByteArray& t : lote)
            unoAUno.AnadirTipo(t);
        QAbstractItemModelTester probador(&enBloque, QAbstractItemModelTester::FailureReportingMode::QtTest);
        enBloque.AnadirTipos(static_cast<qsizetype>(lote.size()),
                             [&lote](qsizetype i) -> const QByteArray& { return lote[static_cast<size_t>(i)]; });
        QCOMPARE(Tipos(enBloque), Tipos(unoAUno));
        enBloque.Vaciar();
        QCOMPARE(enBloque.Cuenta(), 0);
    }

    void modeloParaLaVista() {
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        lista.InsertarEntrada(A("José"), "10.0.0.1", "Web");
        // The captions and alignment are the window's: the model keeps what it is given, and its
        // cells align as their header.
        QVERIFY(lista.setHeaderData(1, Qt::Horizontal, QString::fromUtf8("Dirección IP"), Qt::DisplayRole));
        QVERIFY(lista.setHeaderData(1, Qt::Horizontal, QVariant::fromValue(Qt::Alignment(Qt::AlignHCenter)),
                                    Qt::TextAlignmentRole));
        QVERIFY(!lista.setHeaderData(ListaEntradas::NumColumnas, Qt::Horizontal, QString("x"), Qt::DisplayRole));
        QCOMPARE(lista.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString::fromUtf8("Dirección IP"));
        QCOMPARE(lista.index(0, ListaEntradas::ColServidor).data().toString(), QString::fromUtf8("José"));
        QCOMPARE(lista.index(0, ListaEntradas::ColOrden).data().toString(), QString("JOSEWEB010.000.000.001"));
        QVERIFY(lista.index(0, ListaEntradas::ColIP).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignHCenter);
        lista.Vaciar();
        QCOMPARE(lista.Cuenta(), 0);
        QCOMPARE(lista.PosicionDe(A("José")), -1);
    }
};

QTEST_GUILESS_MAIN(PruebaListaEntradas)
#include "tst_listaentradas.moc"
