// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FuenteVentana.h"

#include <QFontMetrics>
#include <QtTest>

// Fitting the substitute font to the rooms of a pixel layout.
class PruebaFuenteVentana : public QObject {
    Q_OBJECT
private slots:
    void fuenteAjustada_data();
    void fuenteAjustada();
    void fuenteOriginalSinCambios();
};

namespace {
// The ampersand is a mnemonic mark, which Ancho's Qt::TextShowMnemonic leaves out of the measured
// width.
const QString Texto = QStringLiteral("&Siguiente");

int Ancho(const QFont& f) {
    return QFontMetrics(f).size(Qt::TextShowMnemonic, Texto).width();
}
} // namespace

void PruebaFuenteVentana::fuenteAjustada_data() {
    QTest::addColumn<int>("holgura"); // room minus the text's width at full stretch
    QTest::addColumn<bool>("estrecha");
    QTest::newRow("cabe de sobra") << 10 << false;
    // A room exactly as wide as the text counts as fitting, so nothing is narrowed.
    QTest::newRow("cabe justo") << 0 << false;
    QTest::newRow("no cabe por poco") << -2 << true;
    // The room is below even the condensed width, so only the stretch limits are checked, not the
    // fit.
    QTest::newRow("no cabe nunca") << -1000 << true;
}

void PruebaFuenteVentana::fuenteAjustada() {
    QFETCH(int, holgura);
    QFETCH(bool, estrecha);
    const QFont base = FuenteSustituta();
    QVERIFY(EsFuenteSustituta(base));
    QFont condensada = base;
    condensada.setStretch(QFont::Condensed);
    // The narrow rows need a stretch that changes the measured width; without that no room could
    // be met.
    if (Ancho(condensada) >= Ancho(base))
        QSKIP("this font engine does not narrow fonts");
    const int sitio = Ancho(base) + holgura;
    // A text that fits, among others that fit, leaves the font at full width.
    const QFont f = FuenteAjustada(base, {{QStringLiteral("Tipo"), 200}, {Texto, sitio}});
    QCOMPARE(f.family(), base.family());
    QCOMPARE(f.pointSize(), base.pointSize());
    if (!estrecha) {
        QCOMPARE(f.stretch(), int(QFont::Unstretched));
        return;
    }
    QVERIFY(f.stretch() < QFont::Unstretched);
    // Condensed is 75, so this admits 75 itself: the narrowing stops there even when the text
    // still overflows.
    QVERIFY(f.stretch() > QFont::Condensed - 1);
    if (sitio >= Ancho(condensada)) {
        QVERIFY(Ancho(f) <= sitio);
        QFont algoMenos = f;
        algoMenos.setStretch(f.stretch() + 1);
        QVERIFY(Ancho(algoMenos) > sitio); // the widest that fits
    }
}

void PruebaFuenteVentana::fuenteOriginalSinCambios() {
    QFont original(QStringLiteral("MS Sans Serif"));
    original.setPixelSize(11);
    QVERIFY(!EsFuenteSustituta(original));
    // One pixel would narrow a substitute font to the limit, so an equal stretch shows that other
    // fonts are returned untouched.
    QCOMPARE(FuenteAjustada(original, {{Texto, 1}}).stretch(), original.stretch());
}

QTEST_MAIN(PruebaFuenteVentana)
#include "tst_fuenteventana.moc"
