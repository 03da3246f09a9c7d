// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/Ansi.h"
#include "hostlist/Busqueda.h"
#include "hostlist/Claves.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/ListaTipos.h"
#include "support/ApoyoPruebas.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

// Checks the substring search over the entry list. Contiene compares plain bytes; Escanear moves a
// position forward to the next entry whose chosen field, folded, contains the needle. The needle
// must already have gone through Normalizar, since Escanear folds the field alone. The table cases
// fill a list from Filas and walk it with TodasLasCoincidencias, further tests follow the position
// by hand, and the last two compare Escanear with a plain reference: Contiene over fields folded
// beforehand.
struct Fila {
    const char* nombre;
    const char* ip;
    const char* tipo;
};

// Names, addresses and types in UTF-8; stored as the file's Windows-1252 bytes.
const Fila Filas[] = {
    {"solaris", "10.0.0.1", "Web"},
    {"SOL2", "10.0.0.2", "web"},
    {"Consola", "<Host not found>", "BD"},
    {"José", "10.0.0.3", "Árbol"},
    {"España", "10.0.0.4", "árbol"},
    {"Niño", "<Host not found>", "ARBOL"},
    {"pingüino", "10.0.0.5", ""},
    {"café", "10.0.0.6", "Web"},
    {"CAFÉ", "10.0.0.7", "Web"},
    {"mamá", "10.1.0.1", "x"},
    {"día", "10.1.0.2", "x"},
    {"avión", "10.1.0.3", "x"},
    {"música", "10.1.0.4", "x"},
    {"mi servidor", "192.168.1.20", "x"},
};

void Llenar(ListaEntradas& lista) {
    for (const Fila& f : Filas)
        lista.InsertarEntrada(A(f.nombre), A(f.ip), A(f.tipo));
}

// Every match from the top, as a first search and then next-match searches walk them.
QStringList TodasLasCoincidencias(const ListaEntradas& lista, int campo, const QString& texto) {
    QStringList nombres;
    const QByteArray aguja = Normalizar(UnicodeAAnsi(texto));
    int pos = 0;
    int anterior = -1;
    while (Escanear(lista, pos, aguja, campo)) {
        // A scan that stood still or went back could keep this loop running for ever. The text
        // returned instead is no entry's name, so the caller's comparison fails and shows the
        // reason.
        if (pos <= anterior)
            return {QStringLiteral("scan went backwards")};
        nombres << AnsiAUnicode(lista.EntradaEn(pos).nombre);
        anterior = pos;
        // Escanear accepts the entry at the start position too, so without this step it would find
        // the same one again.
        ++pos;
    }
    // A scan that finds nothing more has to leave the position at the entry count, not at the last
    // match.
    if (pos != lista.Cuenta())
        return {QStringLiteral("scan ended at %1 of %2").arg(pos).arg(lista.Cuenta())};
    // Sorting takes the list's own order out of the comparison; the expected lists must follow
    // QString's order as well, in which capitals come first: Consola, then solaris.
    nombres.sort();
    return nombres;
}

QStringList Ordenados(QStringList l) {
    l.sort();
    return l;
}

} // namespace

class PruebaBusqueda : public QObject {
    Q_OBJECT
private slots:
    void contiene_data();
    void contiene();
    void escanear_data();
    void escanear();
    void escanearPosiciones();
    void escanearListaQueEncoge();
    void plieguePorByte();
    void plieguePorCadena();
};

void PruebaBusqueda::contiene_data() {
    QTest::addColumn<QByteArray>("aguja");
    QTest::addColumn<QByteArray>("pajar");
    QTest::addColumn<bool>("esperado");

    QTest::newRow("vacía en vacío") << QByteArray() << QByteArray() << true;
    // An empty needle matches an empty text and no other, unlike QByteArray::contains, which finds
    // it everywhere.
    QTest::newRow("vacía en texto") << QByteArray() << QByteArray("abc") << false;
    QTest::newRow("texto en vacío") << QByteArray("a") << QByteArray() << false;
    QTest::newRow("entero") << QByteArray("abc") << QByteArray("abc") << true;
    QTest::newRow("al principio") << QByteArray("ab") << QByteArray("abc") << true;
    QTest::newRow("al final") << QByteArray("bc") << QByteArray("abc") << true;
    // At 0 two letters match and the third fails; the search must go on from 1, not from behind
    // the matched letters, to find aab at 1 to 3.
    QTest::newRow("tras una coincidencia parcial") << QByteArray("aab") << QByteArray("aaab") << true;
    QTest::newRow("parcial al final") << QByteArray("abd") << QByteArray("xxab") << false;
    QTest::newRow("aguja más larga") << QByteArray("abcd") << QByteArray("abc") << false;
    QTest::newRow("aquí no se pliegan mayúsculas") << QByteArray("A") << QByteArray("a") << false;
    QTest::newRow("byte alto") << QByteArray("\xe9") << QByteArray("caf\xe9") << true;
    QTest::newRow("aquí no se pliega el acento") << QByteArray("E") << QByteArray("caf\xe9") << false;
    QTest::newRow("los espacios son caracteres") << QByteArray(" ") << QByteArray("a b") << true;
    QTest::newRow("sin espacio") << QByteArray(" ") << QByteArray("ab") << false;
}

void PruebaBusqueda::contiene() {
    QFETCH(QByteArray, aguja);
    QFETCH(QByteArray, pajar);
    QFETCH(bool, esperado);
    QCOMPARE(Contiene(aguja, pajar), esperado);
}

void PruebaBusqueda::escanear_data() {
    QTest::addColumn<int>("campo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("esperado");

    const int S = ListaEntradas::ColServidor;
    const int T = ListaEntradas::ColTipo;
    const int IP = ListaEntradas::ColIP;
    // Folded, the three names are SOLARIS, SOL2 and CONSOLA, so the match may stand anywhere in
    // the name.
    QTest::newRow("mayúsculas de a-z") << S << "sol" << Ordenados({"solaris", "SOL2", "Consola"});
    QTest::newRow("aguja en mayúsculas") << S << "SOLA" << QStringList{"Consola", "solaris"};
    QTest::newRow("á") << S << "mama" << QStringList{"mamá"};
    QTest::newRow("é") << S << "cafe" << QStringList{"café"};
    QTest::newRow("í") << S << "dia" << QStringList{"día"};
    QTest::newRow("ó") << S << "avion" << QStringList{"avión"};
    QTest::newRow("ú") << S << "musica" << QStringList{"música"};
    QTest::newRow("é en la aguja") << S << "jOsé" << QStringList{"José"};
    QTest::newRow("jose encuentra José") << S << "jose" << QStringList{"José"};
    QTest::newRow("ñ frente a Ñ") << S << "NIÑO" << QStringList{"Niño"};
    // ñ folds to Ñ and not to N: the field becomes ESPAÑA, which does not contain ESPANA.
    QTest::newRow("ñ frente a n") << S << "espana" << QStringList{};
    QTest::newRow("n frente a ñ") << S << "nino" << QStringList{};
    QTest::newRow("ñ encontrada") << S << "españa" << QStringList{"España"};
    // Just the lower-case é folds to E. The entry CAFÉ keeps its É, so the needle CAFE passes it
    // by and finds café; the needle Café of the next row folds to CAFE too.
    QTest::newRow("É mayúscula conservada en el campo") << S << "CAFE" << QStringList{"café"};
    QTest::newRow("É mayúscula conservada en la aguja") << S << "Café" << QStringList{"café"};
    QTest::newRow("É mayúscula se encuentra a sí misma") << S << "CAFÉ" << QStringList{"CAFÉ"};
    // The needle keeps its Á while the field mamá folds to MAMA, so the two never meet.
    QTest::newRow("Á mayúscula en la aguja") << S << "MAMÁ" << QStringList{};
    QTest::newRow("ü no se pliega") << S << "PINGüINO" << QStringList{"pingüino"};
    QTest::newRow("Ü no es ü") << S << "PINGÜINO" << QStringList{};
    QTest::newRow("ü no es u") << S << "pinguino" << QStringList{};
    QTest::newRow("espacio") << S << " " << QStringList{"mi servidor"};
    QTest::newRow("más larga que todo campo") << S << QString(40, QLatin1Char('o')) << QStringList{};
    // árbol and ARBOL both fold to ARBOL; the type of José, Árbol, keeps its capital accent and
    // stays out.
    QTest::newRow("Tipo: á minúscula se pliega") << T << "arbol" << Ordenados({"España", "Niño"});
    QTest::newRow("Tipo: Á mayúscula conservada") << T << "Árbol" << QStringList{"José"};
    QTest::newRow("solo el campo Tipo") << T << "sol" << QStringList{};
    QTest::newRow("Dir. IP: marcador") << IP << "host" << Ordenados({"Consola", "Niño"});
    QTest::newRow("Dir. IP: dígitos") << IP << "10.1." << Ordenados({"mamá", "día", "avión", "música"});
    QTest::newRow("Dir. IP: no el nombre") << IP << "sol" << QStringList{};
    // A selector text that chooses no field (tst_buscarventana has which ones).
    QTest::newRow("ningún campo") << -1 << "sol" << QStringList{};
    QTest::newRow("ningún campo, texto del tipo") << -1 << "web" << QStringList{};
}

void PruebaBusqueda::escanear() {
    QFETCH(int, campo);
    QFETCH(QString, texto);
    QFETCH(QStringList, esperado);
    // Declared before the list that registers its types in it, so it is destroyed after that list.
    ListaTipos tipos;
    ListaEntradas lista(tipos);
    Llenar(lista);
    QCOMPARE(TodasLasCoincidencias(lista, campo, texto), esperado);
}

void PruebaBusqueda::escanearPosiciones() {
    ListaTipos tipos;
    ListaEntradas lista(tipos);
    const int servidor = ListaEntradas::ColServidor;

    // In an empty list the start is already the end, and the position stays at 0.
    int pos = 0;
    QVERIFY(!Escanear(lista, pos, "A", servidor));
    QCOMPARE(pos, 0);

    lista.InsertarEntrada("a1", "1.1.1.1", "");
    lista.InsertarEntrada("b1", "1.1.1.2", "");
    lista.InsertarEntrada("a2", "1.1.1.3", "");
    lista.InsertarEntrada("b2", "1.1.1.4", "");
    // Under the name order: a1 a2 b1 b2.
    pos = 1;
    QVERIFY(Escanear(lista, pos, "B", servidor));
    QCOMPARE(pos, 2);
    pos = 1;
    QVERIFY(Escanear(lista, pos, "A", servidor));
    QCOMPARE(pos, 1); // the entry at the start position itself counts
    pos = 2;
    QVERIFY(!Escanear(lista, pos, "A", servidor)); // nothing behind the start is looked at
    QCOMPARE(pos, 4);

    // A start at the end or beyond is left as it is: 9 stays 9 and is not pulled back to the
    // count, 4.
    pos = 4;
    QVERIFY(!Escanear(lista, pos, "A", servidor));
    QCOMPARE(pos, 4);
    pos = 9;
    QVERIFY(!Escanear(lista, pos, "A", servidor));
    QCOMPARE(pos, 9);

    // No field chosen: the whole rest is passed over.
    pos = 1;
    QVERIFY(!Escanear(lista, pos, "A", -1));
    QCOMPARE(pos, 4);
    pos = 7;
    QVERIFY(!Escanear(lista, pos, "A", -1));
    QCOMPARE(pos, 7);
}

void PruebaBusqueda::escanearListaQueEncoge() {
    ListaTipos tipos;
    ListaEntradas lista(tipos);
    for (int i = 0; i < 10; ++i)
        lista.InsertarEntrada("e" + QByteArray::number(i), "", "");
    const int servidor = ListaEntradas::ColServidor;
    int pos = 9;
    QVERIFY(Escanear(lista, pos, "E", servidor));
    QCOMPARE(pos, 9);
    // Entries go between two searches: the next one starts past the new end and reads nothing.
    for (int i = 0; i < 6; ++i)
        lista.Eliminar(0);
    // Ten entries less six leave positions 0 to 3, so 10 lies well past the end, while 3 is still
    // the last entry and must be found.
    pos = 10;
    QVERIFY(!Escanear(lista, pos, "E", servidor));
    QCOMPARE(pos, 10);
    pos = 3;
    QVERIFY(Escanear(lista, pos, "E", servidor));
    QCOMPARE(pos, 3);
}

void PruebaBusqueda::plieguePorByte() {
    // One entry per byte value: for every needle byte the scan must find exactly the fields
    // whose folded form is that byte.
    ListaTipos tipos;
    ListaEntradas lista(tipos);
    std::vector<Entrada> entradas;
    // Inserting a name again replaces its entry, so numbered names are needed to keep all 256; the
    // byte under test goes in the type.
    for (int b = 0; b < 256; ++b)
        entradas.push_back({"n" + QByteArray::number(b), "", QByteArray(1, static_cast<char>(b))});
    lista.InsertarVarias(entradas);
    QCOMPARE(lista.Cuenta(), 256);
    const int tipo = ListaEntradas::ColTipo;
    for (int c = 0; c < 256; ++c) {
        // The constructor with a length keeps byte 0 as a text of one character; taken as a C
        // string it would be an empty needle.
        const QByteArray aguja(1, static_cast<char>(c));
        QList<int> esperado, hallado;
        // Needle A must find the fields a, A and á. Needle a must find none, since no folded field
        // holds it: this also shows that Escanear leaves the needle unfolded.
        for (int i = 0; i < lista.Cuenta(); ++i)
            if (Contiene(aguja, Normalizar(lista.EntradaEn(i).tipo)))
                esperado << i;
        for (int pos = 0; Escanear(lista, pos, aguja, tipo); ++pos)
            hallado << pos;
        QVERIFY2(hallado == esperado, qPrintable(QStringLiteral("needle byte %1").arg(c)));
    }
}

void PruebaBusqueda::plieguePorCadena() {
    // Folding while comparing must agree with folding first, on texts made of the letters that
    // fold and those that must not.
    const QByteArray letras = A("aAáÁnNñÑeEéÉuUúÚüÜ .<");
    QRandomGenerator gen(20240611u); // fixed, so a failure repeats
    // Gives 0 to maximo letters; bounded leaves out its upper limit, hence the + 1. Empty texts
    // are wanted, as an empty needle has a rule of its own.
    const auto texto = [&](int maximo) {
        QByteArray t;
        const int n = static_cast<int>(gen.bounded(maximo + 1));
        for (int i = 0; i < n; ++i)
            t += letras[static_cast<int>(gen.bounded(static_cast<int>(letras.size())))];
        return t;
    };
    ListaTipos tipos;
    ListaEntradas lista(tipos);
    std::vector<Entrada> entradas;
    // Short texts from few letters bring many repeats and partial matches, where a comparison has
    // to start again. The numbered names keep the entries apart.
    for (int i = 0; i < 400; ++i)
        entradas.push_back({"n" + QByteArray::number(i), texto(6), texto(6)});
    lista.InsertarVarias(entradas);
    const int ip = ListaEntradas::ColIP;
    for (int k = 0; k < 300; ++k) {
        // The needle is folded here, but the list holds the fields raw, so Escanear has to fold
        // them while it compares.
        const QByteArray aguja = Normalizar(texto(3));
        QList<int> esperado, hallado;
        for (int i = 0; i < lista.Cuenta(); ++i)
            if (Contiene(aguja, Normalizar(lista.EntradaEn(i).ip)))
                esperado << i;
        for (int pos = 0; Escanear(lista, pos, aguja, ip); ++pos)
            hallado << pos;
        // Shown in hex because the needle is Windows-1252 and its high bytes need not be readable
        // as UTF-8.
        QVERIFY2(hallado == esperado, aguja.toHex().constData());
    }
}

// No widgets are used, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(PruebaBusqueda)
#include "tst_busqueda.moc"
