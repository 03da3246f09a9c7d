#include "hostlist/Ansi.h"
#include "support/ApoyoPruebas.h"
#include "hostlist/Busqueda.h"
#include "hostlist/Claves.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/ListaTipos.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

struct Fila {
    const char* nombre;
    const char* ip;
    const char* tipo;
};

// Names, addresses and types in UTF-8; stored as the file's Windows-1252 bytes.
const Fila kFilas[] = {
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
    for (const Fila& f : kFilas)
        lista.InsertarEntrada(A(f.nombre), A(f.ip), A(f.tipo));
}

// Every match from the top, as a first search and then next-match searches walk them.
QStringList TodasLasCoincidencias(const ListaEntradas& lista, const QString& selector, const QString& texto) {
    QStringList nombres;
    const QByteArray aguja = Normalizar(UnicodeAAnsi(texto));
    const int campo = CampoDeSelector(selector);
    int pos = 0;
    int anterior = -1;
    while (Escanear(lista, pos, aguja, campo)) {
        if (pos <= anterior)
            return {QStringLiteral("scan went backwards")};
        nombres << AnsiAUnicode(lista.EntradaEn(pos).nombre);
        anterior = pos;
        ++pos;
    }
    if (pos != lista.Cuenta())
        return {QStringLiteral("scan ended at %1 of %2").arg(pos).arg(lista.Cuenta())};
    nombres.sort();
    return nombres;
}

QStringList Ordenados(QStringList l) {
    l.sort();
    return l;
}

} // namespace

class TstBusqueda : public QObject {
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

void TstBusqueda::contiene_data() {
    QTest::addColumn<QByteArray>("aguja");
    QTest::addColumn<QByteArray>("pajar");
    QTest::addColumn<bool>("esperado");

    QTest::newRow("empty in empty") << QByteArray() << QByteArray() << true;
    QTest::newRow("empty in text") << QByteArray() << QByteArray("abc") << false;
    QTest::newRow("text in empty") << QByteArray("a") << QByteArray() << false;
    QTest::newRow("whole") << QByteArray("abc") << QByteArray("abc") << true;
    QTest::newRow("at start") << QByteArray("ab") << QByteArray("abc") << true;
    QTest::newRow("at end") << QByteArray("bc") << QByteArray("abc") << true;
    QTest::newRow("after a partial match") << QByteArray("aab") << QByteArray("aaab") << true;
    QTest::newRow("partial at end") << QByteArray("abd") << QByteArray("xxab") << false;
    QTest::newRow("longer needle") << QByteArray("abcd") << QByteArray("abc") << false;
    QTest::newRow("case is not folded here") << QByteArray("A") << QByteArray("a") << false;
    QTest::newRow("high byte") << QByteArray("\xe9") << QByteArray("caf\xe9") << true;
    QTest::newRow("accent is not folded here") << QByteArray("E") << QByteArray("caf\xe9") << false;
    QTest::newRow("spaces are characters") << QByteArray(" ") << QByteArray("a b") << true;
    QTest::newRow("space absent") << QByteArray(" ") << QByteArray("ab") << false;
}

void TstBusqueda::contiene() {
    QFETCH(QByteArray, aguja);
    QFETCH(QByteArray, pajar);
    QFETCH(bool, esperado);
    QCOMPARE(Contiene(aguja, pajar), esperado);
}

void TstBusqueda::escanear_data() {
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("esperado");

    const QString S = QStringLiteral("Servidor");
    QTest::newRow("case of a-z") << S << "sol" << Ordenados({"solaris", "SOL2", "Consola"});
    QTest::newRow("capitals needle") << S << "SOLA" << QStringList{"Consola", "solaris"};
    QTest::newRow("á") << S << "mama" << QStringList{"mamá"};
    QTest::newRow("é") << S << "cafe" << QStringList{"café"};
    QTest::newRow("í") << S << "dia" << QStringList{"día"};
    QTest::newRow("ó") << S << "avion" << QStringList{"avión"};
    QTest::newRow("ú") << S << "musica" << QStringList{"música"};
    QTest::newRow("é in the needle") << S << "jOsé" << QStringList{"José"};
    QTest::newRow("jose finds José") << S << "jose" << QStringList{"José"};
    QTest::newRow("ñ against Ñ") << S << "NIÑO" << QStringList{"Niño"};
    QTest::newRow("ñ against n") << S << "espana" << QStringList{};
    QTest::newRow("n against ñ") << S << "nino" << QStringList{};
    QTest::newRow("ñ found") << S << "españa" << QStringList{"España"};
    QTest::newRow("capital É kept in the field") << S << "CAFE" << QStringList{"café"};
    QTest::newRow("capital É kept in the needle") << S << "Café" << QStringList{"café"};
    QTest::newRow("capital É matches itself") << S << "CAFÉ" << QStringList{"CAFÉ"};
    QTest::newRow("capital Á in the needle") << S << "MAMÁ" << QStringList{};
    QTest::newRow("ü is not folded") << S << "PINGüINO" << QStringList{"pingüino"};
    QTest::newRow("Ü is not ü") << S << "PINGÜINO" << QStringList{};
    QTest::newRow("ü is not u") << S << "pinguino" << QStringList{};
    QTest::newRow("space") << S << " " << QStringList{"mi servidor"};
    QTest::newRow("longer than every field") << S << QString(40, QLatin1Char('o')) << QStringList{};
    QTest::newRow("Tipo: small á folds") << "Tipo"
                                         << "arbol" << Ordenados({"España", "Niño"});
    QTest::newRow("Tipo: capital Á kept") << "Tipo"
                                          << "Árbol" << QStringList{"José"};
    QTest::newRow("Tipo field only") << "Tipo"
                                     << "sol" << QStringList{};
    QTest::newRow("Dir. IP: placeholder") << "Dir. IP"
                                          << "host" << Ordenados({"Consola", "Niño"});
    QTest::newRow("Dir. IP: digits") << "Dir. IP"
                                     << "10.1." << Ordenados({"mamá", "día", "avión", "música"});
    QTest::newRow("Dir. IP: not the name") << "Dir. IP"
                                           << "sol" << QStringList{};
    QTest::newRow("selector in small letters") << "servidor"
                                               << "sol" << QStringList{};
    QTest::newRow("selector in capitals") << "TIPO"
                                          << "web" << QStringList{};
    QTest::newRow("selector with a space") << "Servidor "
                                           << "sol" << QStringList{};
    QTest::newRow("selector empty") << ""
                                    << "sol" << QStringList{};
}

void TstBusqueda::escanear() {
    QFETCH(QString, selector);
    QFETCH(QString, texto);
    QFETCH(QStringList, esperado);
    ListaTipos tipos;
    ListaEntradas lista(tipos);
    Llenar(lista);
    QCOMPARE(TodasLasCoincidencias(lista, selector, texto), esperado);
}

void TstBusqueda::escanearPosiciones() {
    ListaTipos tipos;
    ListaEntradas lista(tipos);
    const int servidor = CampoDeSelector(QStringLiteral("Servidor"));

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

    pos = 4;
    QVERIFY(!Escanear(lista, pos, "A", servidor));
    QCOMPARE(pos, 4);
    pos = 9;
    QVERIFY(!Escanear(lista, pos, "A", servidor));
    QCOMPARE(pos, 9);

    // No field chosen: the whole rest is passed over.
    pos = 1;
    QVERIFY(!Escanear(lista, pos, "A", CampoDeSelector(QStringLiteral("x"))));
    QCOMPARE(pos, 4);
    pos = 7;
    QVERIFY(!Escanear(lista, pos, "A", CampoDeSelector(QStringLiteral("x"))));
    QCOMPARE(pos, 7);
}

void TstBusqueda::escanearListaQueEncoge() {
    ListaTipos tipos;
    ListaEntradas lista(tipos);
    for (int i = 0; i < 10; ++i)
        lista.InsertarEntrada("e" + QByteArray::number(i), "", "");
    const int servidor = CampoDeSelector(QStringLiteral("Servidor"));
    int pos = 9;
    QVERIFY(Escanear(lista, pos, "E", servidor));
    QCOMPARE(pos, 9);
    // Entries go between two searches: the next one starts past the new end and reads nothing.
    for (int i = 0; i < 6; ++i)
        lista.Eliminar(0);
    pos = 10;
    QVERIFY(!Escanear(lista, pos, "E", servidor));
    QCOMPARE(pos, 10);
    pos = 3;
    QVERIFY(Escanear(lista, pos, "E", servidor));
    QCOMPARE(pos, 3);
}

void TstBusqueda::plieguePorByte() {
    // One entry per byte value: for every needle byte the scan must find exactly the fields
    // whose folded form is that byte.
    ListaTipos tipos;
    ListaEntradas lista(tipos);
    std::vector<Entrada> entradas;
    for (int b = 0; b < 256; ++b)
        entradas.push_back({"n" + QByteArray::number(b), "", QByteArray(1, static_cast<char>(b))});
    lista.InsertarVarias(entradas);
    QCOMPARE(lista.Cuenta(), 256);
    const int tipo = CampoDeSelector(QStringLiteral("Tipo"));
    for (int c = 0; c < 256; ++c) {
        const QByteArray aguja(1, static_cast<char>(c));
        QList<int> esperado, hallado;
        for (int i = 0; i < lista.Cuenta(); ++i)
            if (Contiene(aguja, Normalizar(lista.EntradaEn(i).tipo)))
                esperado << i;
        for (int pos = 0; Escanear(lista, pos, aguja, tipo); ++pos)
            hallado << pos;
        QVERIFY2(hallado == esperado, qPrintable(QStringLiteral("needle byte %1").arg(c)));
    }
}

void TstBusqueda::plieguePorCadena() {
    // Folding while comparing must agree with folding first, on texts made of the letters that
    // fold and those that must not.
    const QByteArray letras = A("aAáÁnNñÑeEéÉuUúÚüÜ .<");
    QRandomGenerator gen(20240611u); // fixed, so a failure repeats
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
    for (int i = 0; i < 400; ++i)
        entradas.push_back({"n" + QByteArray::number(i), texto(6), texto(6)});
    lista.InsertarVarias(entradas);
    const int ip = CampoDeSelector(QStringLiteral("Dir. IP"));
    for (int k = 0; k < 300; ++k) {
        const QByteArray aguja = Normalizar(texto(3));
        QList<int> esperado, hallado;
        for (int i = 0; i < lista.Cuenta(); ++i)
            if (Contiene(aguja, Normalizar(lista.EntradaEn(i).ip)))
                esperado << i;
        for (int pos = 0; Escanear(lista, pos, aguja, ip); ++pos)
            hallado << pos;
        QVERIFY2(hallado == esperado, aguja.toHex().constData());
    }
}

QTEST_GUILESS_MAIN(TstBusqueda)
#include "tst_busqueda.moc"
