#include "platform/TGauge.h"

#include <QImage>
#include <QtTest>

class PruebaGauge : public QObject {
    Q_OBJECT
private slots:
    void porcentaje_data();
    void porcentaje();
    void maximoMenorQueProgreso();
    void barraPintadaHastaElPorcentaje_data();
    void barraPintadaHastaElPorcentaje();
};

void PruebaGauge::porcentaje_data() {
    QTest::addColumn<int>("maximo");
    QTest::addColumn<int>("progreso");
    QTest::addColumn<int>("porcentaje");
    QTest::addColumn<int>("progresoGuardado");
    QTest::newRow("sin máximo") << 0 << 0 << 0 << 0;
    QTest::newRow("1 de 3") << 3 << 1 << 33 << 1;
    QTest::newRow("2 de 3") << 3 << 2 << 66 << 2;
    QTest::newRow("3 de 3") << 3 << 3 << 100 << 3;
    QTest::newRow("por encima del máximo") << 3 << 7 << 100 << 3;
    QTest::newRow("negativo") << 3 << -1 << 0 << 0;
    QTest::newRow("sin desbordar") << 2000000000 << 1999999999 << 99 << 1999999999;
}

void PruebaGauge::porcentaje() {
    QFETCH(int, maximo);
    QFETCH(int, progreso);
    TGauge g;
    g.SetMaxValue(maximo);
    g.SetProgress(progreso);
    QCOMPARE(g.MinValue(), 0);
    QTEST(g.Progress(), "progresoGuardado");
    QTEST(g.PercentDone(), "porcentaje");
    QCOMPARE(g.Texto(), QString::number(g.PercentDone()) + QLatin1Char('%'));
}

void PruebaGauge::maximoMenorQueProgreso() {
    TGauge g;
    g.SetProgress(80);
    g.SetMaxValue(10);
    QCOMPARE(g.Progress(), 10);
    QCOMPARE(g.PercentDone(), 100);
}

void PruebaGauge::barraPintadaHastaElPorcentaje_data() {
    QTest::addColumn<int>("progreso");
    QTest::addColumn<int>("columnasAzules");
    // 283 wide, as in the sweep window: the bar covers the whole percentage of it, rounded down.
    QTest::newRow("0%") << 0 << 0;
    QTest::newRow("33%") << 1 << 283 * 33 / 100;
    QTest::newRow("66%") << 2 << 283 * 66 / 100;
    QTest::newRow("100%") << 3 << 283;
}

void PruebaGauge::barraPintadaHastaElPorcentaje() {
    QFETCH(int, progreso);
    QFETCH(int, columnasAzules);
    TGauge g;
    g.resize(283, 19);
    g.SetForeColor(Qt::blue);
    g.SetBackColor(Qt::lightGray);
    g.SetMaxValue(3);
    g.SetProgress(progreso);
    const QImage img = g.grab().toImage();
    // The top row carries no text, so it shows the bar alone.
    int azules = 0;
    for (int x = 0; x < img.width(); ++x)
        if (img.pixelColor(x, 0) == QColor(Qt::blue))
            ++azules;
    QCOMPARE(azules, columnasAzules);
    if (columnasAzules < img.width())
        QCOMPARE(img.pixelColor(img.width() - 1, 0), QColor(Qt::lightGray));

    // The number is drawn in the middle: some pixel there differs from both fills.
    bool hayTexto = false;
    for (int y = 0; y < img.height() && !hayTexto; ++y)
        for (int x = img.width() / 2 - 15; x < img.width() / 2 + 15; ++x) {
            const QColor c = img.pixelColor(x, y);
            const QColor fondo = x < columnasAzules ? QColor(Qt::blue) : QColor(Qt::lightGray);
            if (c != fondo) {
                hayTexto = true;
                break;
            }
        }
    QVERIFY(hayTexto);
}

QTEST_MAIN(PruebaGauge)
#include "tst_gauge.moc"
