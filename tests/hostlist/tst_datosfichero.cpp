// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/Claves.h"
#include "hostlist/DatosFichero.h"
#include "hostlist/EInOutError.h"
#include "hostlist/FicheroTexto.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/ListaTipos.h"
#include "hostlist/Registros.h"
#include "support/ApoyoPruebas.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

// Exercises loading and saving the host list through IP_Data.dat, a file of three CR LF lines per
// record: name, address, type. A test typically opens a DirectorioTemporal, writes bytes there,
// builds a ListaEntradas over a ListaTipos and then compares rows, types or saved bytes. The list
// adds to the types as entries go in, and a save rebuilds them, so each list is saved together
// with its own ListaTipos. The larger tests take a list built by one insertion per record as the
// reference for the bulk load. Entrada is declared as a metatype so that rows of test data can
// carry lists of it.
Q_DECLARE_METATYPE(Entrada)

namespace {

// Name, address and type of every entry, in list order.
QList<QByteArray> Contenido(const ListaEntradas& l) {
    // Three consecutive items stand for one entry, so index 7 in a failed comparison is the
    // address of the entry at position 2 (7 = 2 * 3 + 1).
    QList<QByteArray> r;
    for (int i = 0; i < l.Cuenta(); ++i) {
        const Entrada& e = l.EntradaEn(i);
        r << e.nombre << e.ip << e.tipo;
    }
    return r;
}

// Built from the data directory given at compile time, since the tests read and write plain
// "IP_Data.dat" in a temporary directory where the sample does not exist.
const QString Muestra = QStringLiteral(TOLVENA_TEST_DATA "/IP_Data_muestra.dat");

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name without it. Tests share no members, so each one must set up its own
// directory, types and list.
class PruebaDatosFichero : public QObject {
    Q_OBJECT
private slots:
    // Loading with no file present is not an error: it leaves a file of zero bytes behind and adds
    // neither entries nor types.
    void primerArranqueCreaUnFicheroVacio() {
        DirectorioTemporal dir;
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        LeerFicheroDatos(lista);
        QVERIFY(QFileInfo(dir.Ruta("IP_Data.dat")).isFile());
        QCOMPARE(QFileInfo(dir.Ruta("IP_Data.dat")).size(), 0);
        QCOMPARE(lista.Cuenta(), 0);
        QCOMPARE(tipos.Cuenta(), 0);

        LeerFicheroDatos(lista); // now it exists and is empty
        QCOMPARE(lista.Cuenta(), 0);
    }

    // The line rules themselves are the reader's (tst_ficherotexto); these are the record rules.
    void carga_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QByteArray>>("entradas");
        const QByteArray srv = LineasCRLF({"srv", "10.0.0.1", "Web"});
        const QList<QByteArray> unaSrv{"srv", "10.0.0.1", "Web"};
        const QByteArray l300(300, 'n');

        QTest::newRow("fichero vacío") << QByteArray() << QList<QByteArray>{};
        QTest::newRow("CR LF") << srv << unaSrv;
        // The type line is present but blank, which gives an entry with an empty type, the same
        // result as when the line is missing in the next row.
        QTest::newRow("tipo vacío") << LineasCRLF({"srv", "10.0.0.1", ""}) << QList<QByteArray>{"srv", "10.0.0.1", ""};
        QTest::newRow("último registro de dos líneas")
            << srv + LineasCRLF({"zeta", "10.0.0.2"}) << unaSrv + QList<QByteArray>{"zeta", "10.0.0.2", ""};
        // The file stops after "zeta" with no line end at all; the name still counts as a record,
        // and the two missing fields come out empty.
        QTest::newRow("último registro de una línea") << srv + "zeta" << unaSrv + QList<QByteArray>{"zeta", "", ""};
        // The extra CR LF is a fourth line, so it starts a second record whose name, address and
        // type are all empty. That entry is kept, and it is expected ahead of "srv" because the
        // list is in sorted order, not file order.
        QTest::newRow("línea en blanco al final") << srv + "\r\n" << QList<QByteArray>{"", "", ""} + unaSrv;
        QTest::newRow("gana el último de un nombre")
            << LineasCRLF({"srv1", "10.0.0.1", "Web", "srv1", "10.0.0.2", "Mail"})
            << QList<QByteArray>{"srv1", "10.0.0.2", "Mail"};
        QTest::newRow("nombre de 300 caracteres")
            << LineasCRLF({l300, "10.0.0.1", "Web"}) << QList<QByteArray>{l300, "10.0.0.1", "Web"};
    }
    void carga() {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QByteArray>, entradas);
        DirectorioTemporal dir;
        EscribirBytes("IP_Data.dat", bytes);
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        LeerFicheroDatos(lista);
        QCOMPARE(Contenido(lista), entradas);
        // Loading must not rewrite the file, even when the list differs from it, as with the
        // repeated name or the incomplete last record.
        QCOMPARE(LeerBytes("IP_Data.dat"), bytes);
    }

    // Loading in bulk must leave what one insertion per record, in file order, would leave, in every
    // sort mode, duplicates and entries listed before the load included; the big cases take the
    // paths that share the work among threads.
    void cargaEnBloqueIgualQueUnaAUna_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<Entrada>>("previas");
        QTest::addColumn<int>("cuenta"); // -1: not checked
        // Five entries are expected because names are told apart by their exact bytes: web2, Web1,
        // web1, café and x. The second web2 and the second Web1 replace the first ones, and the
        // file's web1 replaces the entry listed before the load.
        QTest::newRow("grafías y repeticiones")
            << LineasCRLF({"web2", "10.0.0.2", "web",    "Web1",    "10.0.0.1",         "WEB",
                           "web2", "10.0.0.9", "Correo", "web1",    "<Host not found>", "",
                           "Web1", "10.0.0.3", "Web",    "caf\xe9", "10.0.0.4",         "Caf\xe9",
                           "x",    "1.2",      "CAFE"})
            << QList<Entrada>{{"web1", "10.0.0.8", "viejo"}} << 5;
        for (const int cuantos : {300, 20000, 30000, 45000, 70000}) {
            std::vector<QByteArray> lineas;
            for (int i = 0; i < cuantos; ++i) {
                // The modulus makes a third of the names come back. With 300 records it is 200, so
                // i = 0 and i = 200 both give "h0", and the later one must win. "h5" is among the
                // names produced, so that earlier entry is replaced, while "otro" survives the
                // load.
                lineas.push_back("h" + QByteArray::number((i * 37) % (cuantos * 2 / 3)));
                lineas.push_back("10.0." + QByteArray::number(i % 7) + "." + QByteArray::number(i));
                lineas.push_back(i % 3 ? "Web" : (i % 2 ? "web" : A("Cámara")));
            }
            QTest::addRow("%d registros", cuantos)
                << LineasCRLF(lineas) << QList<Entrada>{{"h5", "1.1.1.1", "Previo"}, {"otro", "1.1.1.1", "Previo"}}
                << -1;
        }
        // Names sharing beginnings longer than the key words a load sorts by (one a beginning of
        // another), told apart past them by accents, case, hyphens and apostrophes, some only by
        // those; repeated names; few records and enough for the threads.
        const char* const comienzos[] = {"servidor-produccion-madrid-central-",
                                         "servidor-produccion-madrid-central-norte-edificio-b-planta-",
                                         "servidor-produccion-m\xe1laga-central-", "c\xe1mara-almac\xe9n-"};
        const char* const tras[] = {"e",  "E",    "\xe9", "\xc9",   "-e",    "'e",
                                    "e-", "\xfc", "U",    "o'neil", "oneil", "o-neil"};
        for (const int cuantos : {60, 5000, 40000}) {
            std::vector<QByteArray> lineas;
            for (int i = 0; i < cuantos; ++i) {
                const int k = (i * 37) % (cuantos * 3 / 4);
                // The index k picks the beginning, the ending and the number. With 40000 records k
                // goes up to 29999, and k = 8012, 16024 and 24036 give the same beginning followed
                // by "o-neil0", "oneil0" and "o'neil0", names that differ only in a hyphen or an
                // apostrophe.
                lineas.push_back(comienzos[k % 4] + QByteArray(tras[(k / 4) % 12]) + QByteArray::number(k % 2003));
                // There are at most 15 different addresses here (3 * 5), so sorting by address
                // leaves large groups of ties that the remaining criteria must settle identically
                // in both lists.
                lineas.push_back("10.0." + QByteArray::number(i % 3) + "." + QByteArray::number(k % 5));
                lineas.push_back(i % 3 ? "Web" : (i % 2 ? "web" : A("Cámara")));
            }
            QTest::addRow("%d con comienzos largos", cuantos)
                << LineasCRLF(lineas) << QList<Entrada>{{comienzos[0] + QByteArray("e1"), "1.1.1.1", "Previo"}} << -1;
        }
        // Thousands of types, each in several spellings met first in different parts of the file.
        std::vector<QByteArray> lineas;
        for (int i = 0; i < 30000; ++i) {
            static const char* const formas[] = {"Tipo-", "TIPO ", "tipo ", "T\xEDpo "};
            lineas.push_back("h" + QByteArray::number((i * 37) % 20000));
            lineas.push_back("10.1." + QByteArray::number(i % 7) + "." + QByteArray::number(i));
            // The number repeats every 4999 records while the spelling changes every 5, so one
            // type turns up far apart in different forms: "Tipo-0" at i = 0 and "Típo 0" at i =
            // 4999.
            lineas.push_back(QByteArray(formas[(i / 5) % 4]) + QByteArray::number((i * 7) % 4999));
        }
        QTest::newRow("muchos tipos") << LineasCRLF(lineas) << QList<Entrada>{{"x", "1.1.1.1", "tipo 12"}} << -1;
    }
    void cargaEnBloqueIgualQueUnaAUna() {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<Entrada>, previas);
        QFETCH(int, cuenta);
        DirectorioTemporal dir;
        EscribirBytes("IP_Data.dat", bytes);
        // The whole comparison is repeated for each sort mode with fresh lists, and the mode is
        // set before the first insertion so that both lists are sorted by it from the start.
        for (const Orden modo : {Orden::PorIP, Orden::PorNombre, Orden::PorTipo}) {
            ListaTipos tiposA;
            ListaEntradas enBloque(tiposA);
            enBloque.SetModoOrden(modo);
            for (const Entrada& e : previas)
                enBloque.InsertarEntrada(e.nombre, e.ip, e.tipo);
            // The testers and the spy are attached after the earlier entries go in, so they watch
            // the bulk load alone. The testers check that both models announce their changes
            // consistently and report a violation as a test failure.
            QAbstractItemModelTester probador(&enBloque, QAbstractItemModelTester::FailureReportingMode::QtTest);
            QAbstractItemModelTester probadorTipos(&tiposA, QAbstractItemModelTester::FailureReportingMode::QtTest);
            QSignalSpy espia(&enBloque, &ListaEntradas::FilasAnadidas);
            LeerFicheroDatos(enBloque);

            ListaTipos tiposB;
            ListaEntradas unaAUna(tiposB);
            unaAUna.SetModoOrden(modo);
            for (const Entrada& e : previas)
                unaAUna.InsertarEntrada(e.nombre, e.ip, e.tipo);
            // The reference list parses the same bytes record by record, so both sides share the
            // reader's rules and a difference can only come from how the entries are put into the
            // list.
            LectorTexto lector = LectorTexto::DesdeBytes(bytes);
            while (!lector.Eof()) {
                const Entrada e = LeerRegistro(lector);
                unaAUna.InsertarEntrada(e.nombre, e.ip, e.tipo);
            }
            QCOMPARE(Contenido(enBloque), Contenido(unaAUna));
            // Equal contents do not prove that lookups work: the position found for each name must
            // also be the row where it is listed.
            for (int i = 0; i < unaAUna.Cuenta(); ++i)
                QCOMPARE(enBloque.PosicionDe(unaAUna.EntradaEn(i).nombre), i);
            QCOMPARE(Tipos(tiposA), Tipos(tiposB));
            // The bulk load announces itself once, whatever the number of records. Its argument is
            // the total number of entries afterwards, earlier ones included, not the number added:
            // 5 in the first row of data.
            QCOMPARE(espia.count(), 1);
            QCOMPARE(espia.last().at(0).toInt(), unaAUna.Cuenta());
            if (cuenta >= 0)
                QCOMPARE(enBloque.Cuenta(), cuenta);

            // The same list from a file already in its order (as a save leaves it), which skips the
            // sort, and from ones that must not: the last two records swapped; in one mode (the
            // parts' checks are the same in each) also the halves swapped (each part in order, not
            // one after the other) and the last record put first.
            std::vector<Entrada> enOrden;
            for (int i = 0; i < unaAUna.Cuenta(); ++i)
                enOrden.push_back(unaAUna.EntradaEn(i));
            std::vector<Entrada> casi = enOrden;
            // Swapping the last two leaves everything before them in order, so a check for sorted
            // input that stopped short of the end would wrongly skip the sort.
            if (casi.size() >= 2)
                std::swap(casi[casi.size() - 2], casi.back());
            std::vector<Entrada> mitades = enOrden;
            // Moves the second half to the front: a b c d becomes c d a b.
            std::rotate(mitades.begin(), mitades.begin() + static_cast<std::ptrdiff_t>(mitades.size() / 2),
                        mitades.end());
            std::vector<Entrada> ultimoDelante = enOrden;
            // Rotating through reverse iterators moves the last record to the front: a b c d
            // becomes d a b c. It needs at least one entry, which the earlier entries in every row
            // guarantee.
            std::rotate(ultimoDelante.rbegin(), ultimoDelante.rbegin() + 1, ultimoDelante.rend());
            std::vector<const std::vector<Entrada>*> ficheros{&enOrden, &casi};
            if (modo == Orden::PorNombre)
                ficheros.insert(ficheros.end(), {&mitades, &ultimoDelante});
            for (const std::vector<Entrada>* fichero : ficheros) {
                EscribirBytes("IP_Data.dat", Fichero(*fichero));
                ListaTipos tiposC;
                ListaEntradas deNuevo(tiposC);
                deNuevo.SetModoOrden(modo);
                LeerFicheroDatos(deNuevo);
                QCOMPARE(Contenido(deNuevo), Contenido(unaAUna));
                for (int i = 0; i < unaAUna.Cuenta(); ++i)
                    QCOMPARE(deNuevo.PosicionDe(unaAUna.EntradaEn(i).nombre), i);
            }
            // The loop above has overwritten the file with reordered copies; the next sort mode
            // must start again from the original bytes.
            EscribirBytes("IP_Data.dat", bytes);
        }
    }

    // A file in list order keeps its names and addresses packed in its own bytes, big enough to be
    // read in several parts: entries added, replaced and removed since are saved as on a list
    // built one insertion at a time.
    void cambiosTrasCargarEnOrden() {
        DirectorioTemporal dir;
        std::vector<QByteArray> lineas;
        for (int i = 0; i < 60000; ++i)
            lineas.insert(lineas.end(), {"srv" + QByteArray::number(i), "10.1." + QByteArray::number(i % 250) + ".1",
                                         i % 5 ? "Web" : A("Cámara")});
        EscribirBytes("IP_Data.dat", LineasCRLF(lineas));
        ListaTipos tiposA;
        ListaEntradas deFichero(tiposA);
        LeerFicheroDatos(deFichero);
        // This save only serves to produce a file in list order. The first list plays no further
        // part, and both lists compared below start from the bytes it wrote.
        EscribirFicheroDatos(deFichero, tiposA); // now in list order, as the program saves it
        const QByteArray enOrden = LeerBytes("IP_Data.dat");
        ListaTipos tiposB;
        ListaEntradas cargada(tiposB);
        LeerFicheroDatos(cargada);
        ListaTipos tiposC;
        ListaEntradas unaAUna(tiposC);
        LectorTexto lector = LectorTexto::DesdeBytes(enOrden);
        while (!lector.Eof()) {
            const Entrada e = LeerRegistro(lector);
            unaAUna.InsertarEntrada(e.nombre, e.ip, e.tipo);
        }
        // The same edits go to both lists: one existing entry replaced, two added and three
        // removed, leaving 59999. Each position is looked up just before its removal because
        // earlier changes shift the rows.
        for (ListaEntradas* lista : {&cargada, &unaAUna}) {
            lista->InsertarEntrada("srv30000", "10.9.9.9", "Nuevo");
            lista->InsertarEntrada("aaa", "10.0.0.1", "Web");
            lista->InsertarEntrada("zzz", "", "");
            lista->Eliminar(lista->PosicionDe("srv0"));
            lista->Eliminar(lista->PosicionDe("srv59999"));
            lista->Eliminar(lista->PosicionDe("srv44444"));
        }
        QCOMPARE(Contenido(cargada), Contenido(unaAUna));
        EscribirFicheroDatos(unaAUna, tiposC);
        const QByteArray esperado = LeerBytes("IP_Data.dat");
        // Guards against an empty comparison: had the edits not reached the file, the check that
        // follows could pass on the old bytes.
        QVERIFY(esperado != enOrden);
        // Saved second on purpose of order: by now the file this list was loaded from has been
        // replaced on disk, and its entries must still be written correctly.
        EscribirFicheroDatos(cargada, tiposB);
        QCOMPARE(LeerBytes("IP_Data.dat"), esperado);
    }

    // Two names that fold to the same key sort the same way whichever the file gives first.
    void nombresDeIgualClaveGuardanLosMismosBytes_data() {
        QTest::addColumn<Orden>("modo");
        QTest::newRow("por dirección") << Orden::PorIP;
        QTest::newRow("por nombre") << Orden::PorNombre;
        QTest::newRow("por tipo") << Orden::PorTipo;
    }
    void nombresDeIgualClaveGuardanLosMismosBytes() {
        QFETCH(Orden, modo);
        // Both records have the same address and type, and their names differ only in case and
        // accent, so every sort mode ends in a tie that must be broken by something other than
        // file order.
        const std::vector<QByteArray> cafe{A("café"), "10.0.0.1", "Web"};
        const std::vector<QByteArray> mayusculas{"CAFE", "10.0.0.1", "Web"};
        QList<QByteArray> guardados;
        for (const auto& [primero, segundo] : {std::pair{cafe, mayusculas}, std::pair{mayusculas, cafe}}) {
            DirectorioTemporal dir;
            std::vector<QByteArray> lineas = primero;
            lineas.insert(lineas.end(), segundo.begin(), segundo.end());
            EscribirBytes("IP_Data.dat", LineasCRLF(lineas));
            ListaTipos tipos;
            ListaEntradas lista(tipos);
            lista.SetModoOrden(modo);
            LeerFicheroDatos(lista);
            // Folding to the same key does not make two names duplicates; both entries stay.
            QCOMPARE(lista.Cuenta(), 2);
            EscribirFicheroDatos(lista, tipos);
            guardados << LeerBytes("IP_Data.dat");
        }
        QCOMPARE(guardados.at(0), guardados.at(1));
    }

    void cargaNoVaciaLaLista() {
        DirectorioTemporal dir;
        EscribirBytes("IP_Data.dat", LineasCRLF({"b", "10.0.0.2", "Web"}));
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        lista.InsertarEntrada("a", "10.0.0.1", "Mail");
        LeerFicheroDatos(lista);
        // The entry inserted by hand keeps its place beside the loaded one; a load merges into the
        // list and does not replace it.
        QCOMPARE(Contenido(lista), (QList<QByteArray>{"a", "10.0.0.1", "Mail", "b", "10.0.0.2", "Web"}));
    }

    void idaYVueltaByteAByte() {
        DirectorioTemporal dir;
        const QByteArray muestra = LeerBytes(Muestra);
        QVERIFY(!muestra.isEmpty());
        EscribirBytes("IP_Data.dat", muestra);
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        LeerFicheroDatos(lista);
        QCOMPARE(lista.Cuenta(), 7);
        EscribirFicheroDatos(lista, tipos);
        QCOMPARE(LeerBytes("IP_Data.dat"), muestra);
        // A second save over the file just written, with the types already rebuilt by the first,
        // must change nothing.
        EscribirFicheroDatos(lista, tipos);
        QCOMPARE(LeerBytes("IP_Data.dat"), muestra);

        ListaTipos tipos2;
        ListaEntradas otra(tipos2);
        LeerFicheroDatos(otra);
        QCOMPARE(Contenido(otra), Contenido(lista));
        // Hidden files are listed too, so any temporary file left behind by the saves would show
        // up here.
        QCOMPARE(QDir(".").entryList(QDir::Files | QDir::Hidden), QStringList{"IP_Data.dat"});
    }

    void guardarReconstruyeLosTipos() {
        DirectorioTemporal dir;
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        lista.InsertarEntrada("c", "10.0.0.3", "web");
        lista.InsertarEntrada("a", "10.0.0.1", "Web");
        lista.InsertarEntrada("b", "10.0.0.2", "");
        lista.InsertarEntrada("d", "10.0.0.4", "");
        lista.InsertarEntrada("viejo", "10.0.0.5", "Viejo");
        lista.Eliminar(lista.PosicionDe("viejo"));
        // "web" and "Web" count as one type and the empty type as another. "Viejo" is the third:
        // removing its last entry does not remove the type until a save.
        QCOMPARE(tipos.Cuenta(), 3);

        EscribirFicheroDatos(lista, tipos);
        // The spelling met first in list order stays; an unused type goes; empty types are one item.
        QCOMPARE(tipos.Cuenta(), 2);
        QVERIFY(Tipos(tipos).contains("Web"));
        QVERIFY(Tipos(tipos).contains(""));
        // Only the type list settles on one spelling. Entry "c" is still written with its own
        // "web", although the list of types now shows "Web".
        QCOMPARE(LeerBytes("IP_Data.dat"), LineasCRLF({"a", "10.0.0.1", "Web", "b", "10.0.0.2", "", "c", "10.0.0.3",
                                                       "web", "d", "10.0.0.4", ""}));
    }

    void guardarListaVaciaEscribeCeroBytes() {
        DirectorioTemporal dir;
        EscribirBytes("IP_Data.dat", LineasCRLF({"a", "10.0.0.1", "Web"}));
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        // A type added directly, with no entry using it, must be gone after the save, just as the
        // old record must be gone from the file.
        tipos.AnadirTipo("Web");
        EscribirFicheroDatos(lista, tipos);
        QVERIFY(QFile::exists("IP_Data.dat"));
        QCOMPARE(QFileInfo("IP_Data.dat").size(), 0);
        QCOMPARE(tipos.Cuenta(), 0);
    }

    void directorioConElNombreDelFichero() {
        DirectorioTemporal dir;
        QVERIFY(QDir(".").mkdir("IP_Data.dat"));
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        lista.InsertarEntrada("a", "10.0.0.1", "Web");
        // A directory in the file's place makes both the load and the save fail with the same
        // message, and neither may disturb the directory, the entry or its type.
        QCOMPARE(MensajeDe([&] { LeerFicheroDatos(lista); }), "File access denied");
        QCOMPARE(MensajeDe([&] { EscribirFicheroDatos(lista, tipos); }), "File access denied");
        QVERIFY(QFileInfo("IP_Data.dat").isDir());
        QCOMPARE(lista.Cuenta(), 1);
        QCOMPARE(Tipos(tipos), QList<QByteArray>{"Web"});
    }

    void guardadoFallidoDejaElFicheroAnterior() {
        DirectorioTemporal dir;
        const QByteArray viejo = LineasCRLF({"a", "10.0.0.1", "Web"});
        EscribirBytes("IP_Data.dat", viejo);
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        tipos.AnadirTipo("Viejo");
        // These entries need 118891 bytes as three CR LF lines each, more than twice the limit of
        // 50000 set below, so the save is certain to fail partway.
        for (int i = 0; i < 5000; ++i)
            lista.InsertarEntrada("srv" + QByteArray::number(i), "10.0.0.1", i == 0 ? "Mail" : "Web");
        QString mensaje;
        {
            // The inner block ends the limit as soon as the save has failed, before the checks go
            // on.
            LimiteTamano limite(50000);
            mensaje = MensajeDe([&] { EscribirFicheroDatos(lista, tipos); });
        }
        QCOMPARE(mensaje, QString("I/O error %1").arg(EFBIG));
        // The previous file must survive whole, not cut at the limit or mixed with new records.
        QCOMPARE(LeerBytes("IP_Data.dat"), viejo);
        // The types are those of the list shown, whatever became of the file.
        QCOMPARE(tipos.Cuenta(), 2);
        QVERIFY(Tipos(tipos).contains("Mail") && Tipos(tipos).contains("Web"));
    }

    void ficheroDeSoloLectura() {
        DirectorioTemporal dir;
        // Permission bits do not stop root from writing, so the test has to run as an ordinary
        // user for the save to be refused.
        ComoUsuarioCorriente usuario;
        QVERIFY(usuario.Listo());
        const QByteArray viejo = LineasCRLF({"a", "10.0.0.1", "Web"});
        EscribirBytes("IP_Data.dat", viejo);
        QVERIFY(QFile::setPermissions("IP_Data.dat", QFile::ReadOwner | QFile::ReadUser));
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        // Read permission is enough for a load; only the save after the new entry is expected to
        // fail.
        LeerFicheroDatos(lista);
        lista.InsertarEntrada("b", "10.0.0.2", "Mail");
        QCOMPARE(MensajeDe([&] { EscribirFicheroDatos(lista, tipos); }), "File access denied");
        QCOMPARE(LeerBytes("IP_Data.dat"), viejo);
        QCOMPARE(tipos.Cuenta(), 2); // nothing was opened, nothing rebuilt
    }
};

// Supplies a main with an application object but no GUI, so the tests need no display. The moc
// output is included afterwards because the Q_OBJECT class is defined in a source file, not a
// header.
QTEST_GUILESS_MAIN(PruebaDatosFichero)
#include "tst_datosfichero.moc"
