// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/Claves.h"
#include "hostlist/Colacion.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/ListaTipos.h"
#include "support/ApoyoPruebas.h"

#include <QAbstractItemModelTester>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Signals a model sends when its rows change in any way.
class Cambios {
public:
    // The spies record from this point on, so build the object after the rows a test starts from
    // are in place; insertions made before it are not counted.
    explicit Cambios(ListaTipos& t) {
        Espiar(&t, &ListaTipos::modelReset);
        Espiar(&t, &ListaTipos::rowsInserted);
        Espiar(&t, &ListaTipos::rowsRemoved);
        Espiar(&t, &ListaTipos::rowsMoved);
        Espiar(&t, &ListaTipos::dataChanged);
        Espiar(&t, &ListaTipos::layoutChanged);
    }
    // Adds up the six spies. One change to the model may send more than one signal, so callers
    // only tell zero from non-zero.
    int Cuenta() const {
        int n = 0;
        for (const auto& e : espias_)
            n += static_cast<int>(e->count());
        return n;
    }

private:
    // A template because the pointers to the signals differ in type with their parameters.
    template <typename Senal> void Espiar(ListaTipos* t, Senal senal) {
        espias_.push_back(std::make_unique<QSignalSpy>(t, senal));
    }
    // Held by pointer because a QSignalSpy cannot be moved when the vector grows.
    std::vector<std::unique_ptr<QSignalSpy>> espias_;
};

// `n` entries of type "Otro" with the given texts at the given positions.
QList<QByteArray> Relleno(int n, const QList<QPair<int, QByteArray>>& en) {
    // Positions must lie in [0, n). The order of the pairs does not matter: {59990, "web"} listed
    // before {100, "WEB"} still leaves "WEB" as the first one met.
    QList<QByteArray> r(n, "Otro");
    for (const auto& [pos, texto] : en)
        r[pos] = texto;
    return r;
}

// Entries of the given types, named so that the list holds them in that order, on a type list of
// their own: what a save rebuilds the shown type list from.
class Entradas {
public:
    explicit Entradas(const QList<QByteArray>& tipos) : lista_(suyos_) {
        std::vector<Entrada> entradas;
        for (qsizetype i = 0; i < tipos.size(); ++i)
            entradas.push_back({QByteArray::number(i).rightJustified(6, '0'), "10.0.0.1", tipos[i]});
        lista_.InsertarVarias(std::move(entradas));
    }
    // Whether `tipos` stayed as it was.
    bool ReconstruirEn(ListaTipos& tipos) const {
        const Cambios cambios(tipos);
        tipos.Reconstruir(lista_.Cuenta(), [this](qsizetype i) { return lista_.TipoGuardadoEn(static_cast<int>(i)); });
        return cambios.Cuenta() == 0;
    }

private:
    ListaTipos suyos_;
    ListaEntradas lista_;
};

} // namespace

class PruebaListaTipos : public QObject {
    Q_OBJECT
private slots:
    // Many types, sorted in parts on several threads and merged, come in the collator's order of
    // their whole texts, case aside, then by their bytes: long ones (keys beyond any fixed room)
    // and ones that differ only past a long shared beginning too.
    void muchosTiposEnOrdenDeColacion() {
        QList<QByteArray> textos;
        const QByteArray largo(800, 'x');
        for (int i = 0; i < 6000; ++i) {
            const QByteArray n = QByteArray::number(i * 7919 % 6000);
            // Past the long beginning, "a" comes before "B" though its byte is greater.
            textos.append(i % 5 == 0 ? largo + (i % 2 ? "a" : "B") + n : (i % 3 ? "Web " : "C\xE1mara ") + n);
        }
        textos.append({"web 1", "WEB 1", "", "c\xE1mara 7"});
        ListaTipos tipos;
        tipos.AnadirTipos(textos.size(), [&](qsizetype i) -> const QByteArray& { return textos[i]; });

        const Colacion colacion(Colacion::LocaleDelEntorno(), Colacion::Nivel::SinMayusculas);
        // Of each fold, the spelling met first.
        QList<QByteArray> esperados;
        QSet<QByteArray> pliegues;
        for (const QByteArray& t : textos)
            if (!pliegues.contains(Normalizar(t))) {
                pliegues.insert(Normalizar(t));
                esperados.append(t);
            }
        std::sort(esperados.begin(), esperados.end(), [&](const QByteArray& a, const QByteArray& b) {
            if (const int c = colacion.ClaveCompleta(a).compare(colacion.ClaveCompleta(b)); c != 0)
                return c < 0;
            return a < b;
        });
        QCOMPARE(Tipos(tipos), esperados);
    }

    // A rebuild leaves what emptying the list and offering every text in order would, and sends
    // no signal when that is the list held already.
    void reconstruirComoVaciarYAnadir_data() {
        QTest::addColumn<QList<QByteArray>>("tenidos");
        QTest::addColumn<QList<QByteArray>>("textos");
        QTest::addColumn<bool>("igual");
        const QByteArray camara = "C\xE1mara"; // á folds to A
        QTest::newRow("los mismos tipos")
            << QList<QByteArray>{"Web", "", "Mail"} << QList<QByteArray>{"Mail", "", "Web", "Mail"} << true;
        QTest::newRow("otra grafía tras la tenida")
            << QList<QByteArray>{"Web", camara} << QList<QByteArray>{"Web", camara, "CAMARA", "wEB", "camara"} << true;
        QTest::newRow("otra grafía primero")
            << QList<QByteArray>{"Web", camara} << QList<QByteArray>{"Web", "camara", camara} << false;
        QTest::newRow("falta un tipo tenido")
            << QList<QByteArray>{"Web", "Mail"} << QList<QByteArray>{"Web", "web"} << false;
        QTest::newRow("un tipo nuevo") << QList<QByteArray>{"Web"} << QList<QByteArray>{"Web", "Mail"} << false;
        QTest::newRow("un tipo nuevo que solo se parece a uno tenido")
            << QList<QByteArray>{"Web", camara} << QList<QByteArray>{"Web", camara, "C\xC1MARA"} << false;
        QTest::newRow("nada tenido, nada ofrecido") << QList<QByteArray>{} << QList<QByteArray>{} << true;
        QTest::newRow("nada ofrecido") << QList<QByteArray>{"Web"} << QList<QByteArray>{} << false;
        QTest::newRow("nada tenido") << QList<QByteArray>{} << QList<QByteArray>{"Web"} << false;
        // Long lists are read in parts on several threads: what is met first is met first in
        // the whole list, whatever part it falls in.
        QTest::newRow("larga, la grafía tenida en una parte anterior")
            << QList<QByteArray>{"Otro", "Web"} << Relleno(60000, {{59990, "web"}, {40000, "Web"}, {100, "WEB"}})
            << false;
        QTest::newRow("larga, otra grafía en una parte posterior")
            << QList<QByteArray>{"Otro", "Web"} << Relleno(60000, {{59990, "web"}, {40000, "Web"}, {50000, "WEB"}})
            << true;
        QTest::newRow("larga, la grafía tenida en la primera parte y en otra")
            << QList<QByteArray>{"Otro", "Web"} << Relleno(60000, {{100, "Web"}, {30000, "web"}, {50000, "Web"}})
            << true;
        QTest::newRow("larga, el tipo tenido solo al final")
            << QList<QByteArray>{"Otro", "Web"} << Relleno(60000, {{59999, "Web"}}) << true;
        QTest::newRow("larga, falta el tipo tenido")
            << QList<QByteArray>{"Otro", "Web"} << Relleno(60000, {{59999, "web"}}) << false;
    }
    void reconstruirComoVaciarYAnadir() {
        QFETCH(QList<QByteArray>, tenidos);
        QFETCH(QList<QByteArray>, textos);
        QFETCH(bool, igual);
        ListaTipos esperada;
        esperada.AnadirTipos(textos.size(), [&](qsizetype i) -> const QByteArray& { return textos[i]; });

        ListaTipos tipos;
        for (const QByteArray& t : tenidos)
            tipos.AnadirTipo(t);
        QAbstractItemModelTester probador(&tipos, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The rows' texts are met first in bytes of their own, then, taken over, at their address.
        const Entradas entradas(textos);
        QCOMPARE(entradas.ReconstruirEn(tipos), igual);
        QCOMPARE(Tipos(tipos), Tipos(esperada));
        QVERIFY(entradas.ReconstruirEn(tipos));
        QCOMPARE(Tipos(tipos), Tipos(esperada));
    }

    // The rows a rebuild compares with follow every change made since the last one, the rows
    // that share the entries' bytes as well as those that do not.
    void reconstruirTrasCambios() {
        const Entradas dos({"Web", "Mail"});
        const Entradas tres({"Web", "Mail", "DNS"});
        ListaTipos tipos;
        QAbstractItemModelTester probador(&tipos, QAbstractItemModelTester::FailureReportingMode::QtTest);
        tipos.AnadirTipo("Web");
        tipos.AnadirTipo("Mail");
        QVERIFY(dos.ReconstruirEn(tipos));
        tipos.AnadirTipo("DNS");
        QVERIFY(!dos.ReconstruirEn(tipos));
        QCOMPARE(Tipos(tipos), (QList<QByteArray>{"Mail", "Web"}));
        tipos.AnadirTipo("DNS");
        QVERIFY(tres.ReconstruirEn(tipos));
        QVERIFY(!dos.ReconstruirEn(tipos));
        QVERIFY(dos.ReconstruirEn(tipos));
        tipos.Vaciar();
        tipos.AnadirTipo("web");
        tipos.AnadirTipo("Mail");
        QVERIFY(!dos.ReconstruirEn(tipos));
        QCOMPARE(Tipos(tipos), (QList<QByteArray>{"Mail", "Web"}));
        QVERIFY(Entradas({"Mail", "Web", "web"}).ReconstruirEn(tipos));
    }

    // A load prepares its types apart while the list may change: what it puts in is what adding
    // its texts to the list as it then stands would.
    void prepararAparteMientrasCambia_data() {
        QTest::addColumn<int>("cambio");
        QTest::newRow("sin cambio") << 0;
        QTest::newRow("un tipo más") << 1;
        QTest::newRow("vaciada y otro tipo") << 2;
    }
    void prepararAparteMientrasCambia() {
        QFETCH(int, cambio);
        const std::vector<QByteArray> textos = {"web", "DNS", "Mail", "dns", "Zeta"};
        std::vector<const QByteArray*> enOrden;
        for (const QByteArray& t : textos)
            enOrden.push_back(&t);
        ListaTipos tipos;
        tipos.AnadirTipo("Web");
        tipos.AnadirTipo("Mail");
        TiposPreparados preparados = ListaTipos::Preparar(enOrden, tipos.BaseParaCargar());
        ListaTipos esperada;
        esperada.AnadirTipo("Web");
        esperada.AnadirTipo("Mail");
        const auto cambiar = [cambio](ListaTipos& t) {
            if (cambio == 1)
                t.AnadirTipo("Zeta");
            if (cambio == 2) {
                t.Vaciar();
                t.AnadirTipo("Otro");
            }
        };
        {
            // Another load begun before the change reads the folds as they were.
            const BaseDeTipos base = tipos.BaseParaCargar();
            cambiar(tipos);
            cambiar(esperada);
            QCOMPARE(ListaTipos::Preparar(enOrden, base).tenidos.size(), size_t{2});
        }
        QAbstractItemModelTester probador(&tipos, QAbstractItemModelTester::FailureReportingMode::QtTest);
        tipos.AnadirPreparados(preparados);
        esperada.AnadirTipos(static_cast<qsizetype>(textos.size()),
                             [&](qsizetype i) -> const QByteArray& { return textos[static_cast<size_t>(i)]; });
        QCOMPARE(Tipos(tipos), Tipos(esperada));
    }
};

// Runs without a GUI application. The moc output is included after it because the Q_OBJECT class
// is defined in this source file.
QTEST_GUILESS_MAIN(PruebaListaTipos)
#include "tst_listatipos.moc"
