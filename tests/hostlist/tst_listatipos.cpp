// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/ListaTipos.h"
#include "support/ApoyoPruebas.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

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

} // namespace

// Each test fills a ListaTipos, rebuilds it from a list of texts, then checks both the resulting
// rows and whether any change signal was sent.
class PruebaListaTipos : public QObject {
    Q_OBJECT
private slots:
    // A rebuild leaves what emptying the list and offering every text in order would, and sends
    // no signal when that is the list held already.
    void reconstruirComoVaciarYAnadir_data() {
        // "tenidos" are added before the rebuild, "textos" are offered to it, and "igual" says
        // whether it must stay silent.
        QTest::addColumn<QList<QByteArray>>("tenidos");
        QTest::addColumn<QList<QByteArray>>("textos");
        QTest::addColumn<bool>("igual");
        // One byte for the accented letter, not UTF-8. The hex escape ends at "m", which is no hex
        // digit.
        const QByteArray camara = "C\xE1mara"; // á folds to A
        QTest::newRow("los mismos tipos")
            << QList<QByteArray>{"Web", "", "Mail"} << QList<QByteArray>{"Mail", "", "Web", "Mail"} << true;
        // The held spellings come first, so "CAMARA", "wEB" and "camara" are repeats and change
        // nothing.
        QTest::newRow("otra grafía tras la tenida")
            << QList<QByteArray>{"Web", camara} << QList<QByteArray>{"Web", camara, "CAMARA", "wEB", "camara"} << true;
        // "camara" is now met first and takes the row from the accented spelling, which is a
        // change.
        QTest::newRow("otra grafía primero")
            << QList<QByteArray>{"Web", camara} << QList<QByteArray>{"Web", "camara", camara} << false;
        QTest::newRow("falta un tipo tenido")
            << QList<QByteArray>{"Web", "Mail"} << QList<QByteArray>{"Web", "web"} << false;
        QTest::newRow("un tipo nuevo") << QList<QByteArray>{"Web"} << QList<QByteArray>{"Web", "Mail"} << false;
        // The capital accented letter does not fold to A, so this is a third type and needs a row.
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
        // "Web" at 40000 precedes "WEB" at 50000 and "web" at 59990, so the held spelling stays.
        QTest::newRow("larga, otra grafía en una parte posterior")
            << QList<QByteArray>{"Otro", "Web"} << Relleno(60000, {{59990, "web"}, {40000, "Web"}, {50000, "WEB"}})
            << true;
        // A part that begins after 100 may meet "web" at 30000 first; "Web" at 100 must still win.
        QTest::newRow("larga, la grafía tenida en la primera parte y en otra")
            << QList<QByteArray>{"Otro", "Web"} << Relleno(60000, {{100, "Web"}, {30000, "web"}, {50000, "Web"}})
            << true;
        // Only the last text matches the held "Web", so it cannot be taken as gone before the end
        // is read.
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
        // The explicit reference return matters: a deduced one would return a copy of each text.
        esperada.AnadirTipos(textos.size(), [&](qsizetype i) -> const QByteArray& { return textos[i]; });

        // Offered as the held rows' own copies, and as copies of their own.
        for (const bool copias : {false, true}) {
            ListaTipos tipos;
            for (const QByteArray& t : tenidos)
                tipos.AnadirTipo(t);
            // The copies built below from pointer and size have their own bytes, so a match there
            // cannot rest on shared storage.
            QList<QByteArray> ofrecidos = textos;
            if (copias)
                for (QByteArray& t : ofrecidos)
                    t = QByteArray(t.constData(), t.size());
            else
                for (QByteArray& t : ofrecidos)
                    for (int f = 0; f < tipos.Cuenta(); ++f)
                        if (tipos.Tipo(f) == t)
                            t = tipos.Tipo(f);
            QAbstractItemModelTester probador(&tipos, QAbstractItemModelTester::FailureReportingMode::QtTest);
            // Created after the held types are added, so it counts only what the rebuild sends.
            const Cambios cambios(tipos);
            tipos.Reconstruir(ofrecidos.size(), [&](qsizetype i) -> const QByteArray& { return ofrecidos[i]; });
            QCOMPARE(Tipos(tipos), Tipos(esperada));
            // Checked both ways: silence when nothing changes, and at least one signal when
            // something does.
            QCOMPARE(cambios.Cuenta() == 0, igual);
            // Rebuilt again from the same texts, the list is the one held.
            const Cambios otra(tipos);
            tipos.Reconstruir(ofrecidos.size(), [&](qsizetype i) -> const QByteArray& { return ofrecidos[i]; });
            QCOMPARE(Tipos(tipos), Tipos(esperada));
            QCOMPARE(otra.Cuenta(), 0);
        }
    }

    // The rows a rebuild compares with follow every change made since the last one.
    void reconstruirTrasCambios() {
        const QList<QByteArray> dos = {"Web", "Mail"};
        const QList<QByteArray> tres = {"Web", "Mail", "DNS"};
        // Returns true when the rebuild sent no signal; each call counts with fresh spies.
        const auto reconstruir = [](ListaTipos& t, const QList<QByteArray>& textos) {
            const Cambios cambios(t);
            t.Reconstruir(textos.size(), [&](qsizetype i) -> const QByteArray& { return textos[i]; });
            return cambios.Cuenta() == 0;
        };
        ListaTipos tipos;
        QAbstractItemModelTester probador(&tipos, QAbstractItemModelTester::FailureReportingMode::QtTest);
        tipos.AnadirTipo("Web");
        tipos.AnadirTipo("Mail");
        QVERIFY(reconstruir(tipos, dos));
        tipos.AnadirTipo("DNS");
        // "DNS" came in after the last rebuild and is not offered now, so it must go. Comparing
        // with the rows of that rebuild would miss it.
        QVERIFY(!reconstruir(tipos, dos));
        QCOMPARE(Tipos(tipos), (QList<QByteArray>{"Mail", "Web"}));
        tipos.AnadirTipo("DNS");
        QVERIFY(reconstruir(tipos, tres));
        // Two types are held again, as in "dos", but one is spelled "web", so an equal row count
        // must not pass for an equal list.
        tipos.Vaciar();
        tipos.AnadirTipo("web");
        tipos.AnadirTipo("Mail");
        QVERIFY(!reconstruir(tipos, dos));
        QCOMPARE(Tipos(tipos), (QList<QByteArray>{"Mail", "Web"}));
        // Order of offer does not matter, and "web" after "Web" is a repeat.
        QVERIFY(reconstruir(tipos, {"Mail", "Web", "web"}));
    }
};

// Runs without a GUI application. The moc output is included after it because the Q_OBJECT class
// is defined in this source file.
QTEST_GUILESS_MAIN(PruebaListaTipos)
#include "tst_listatipos.moc"
