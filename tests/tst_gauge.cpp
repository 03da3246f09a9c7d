// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TGauge.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

double Luminancia(const QColor& c) {
    const auto lineal = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lineal(c.redF()) + 0.7152 * lineal(c.greenF()) + 0.0722 * lineal(c.blueF());
}

double Contraste(const QColor& a, const QColor& b) {
    const double la = Luminancia(a), lb = Luminancia(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette Paleta(const QColor& ventana, const QColor& texto, const QColor& resalte, const QColor& textoResaltado) {
    QPalette p(texto, ventana, ventana.lighter(130), ventana.darker(130), ventana.darker(110), texto, texto,
               ventana.darker(110), ventana);
    p.setColor(QPalette::Highlight, resalte);
    p.setColor(QPalette::HighlightedText, textoResaltado);
    return p;
}

} // namespace

class PruebaGauge : public QObject {
    Q_OBJECT
private slots:
    void porcentaje_data();
    void porcentaje();
    void maximoMenorQueProgreso();
    void barraPintadaHastaElPorcentaje_data();
    void barraPintadaHastaElPorcentaje();
    void legibleEnCadaPaleta_data();
    void legibleEnCadaPaleta();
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

// Set up as the sweep window sets it (a blue bar over the button face), the gauge keeps that look in
// the default palette and takes the palette's highlight where those digits would not read; every
// pixel of the digits stands at least 4.5:1 (WCAG AA) against what lies under it.
void PruebaGauge::legibleEnCadaPaleta_data() {
    QTest::addColumn<QPalette>("paleta");
    QTest::addColumn<int>("progreso");
    QTest::addColumn<bool>("clasica"); // the blue bar of the classic gauge
    const QPalette defecto = QApplication::palette();
    const QPalette oscura =
        Paleta(QColor(0x35, 0x35, 0x35), QColor(0xe6, 0xe6, 0xe6), QColor(0x2a, 0x6b, 0xb8), Qt::white);
    const QPalette altoContraste = Paleta(Qt::black, Qt::white, QColor(0x1a, 0xeb, 0xff), Qt::black);
    for (const int p : {0, 50, 100}) {
        QTest::addRow("por defecto, %d%%", p) << defecto << p << true;
        QTest::addRow("oscura, %d%%", p) << oscura << p << false;
        QTest::addRow("alto contraste, %d%%", p) << altoContraste << p << false;
    }
}

void PruebaGauge::legibleEnCadaPaleta() {
    QFETCH(QPalette, paleta);
    QFETCH(int, progreso);
    QFETCH(bool, clasica);
    const QPalette antes = QApplication::palette();
    QApplication::setPalette(paleta);
    TGauge g;
    g.SetForeColor(Qt::blue);
    g.SetBackColor(g.palette().color(QPalette::Button));
    QFont fuente = g.font();
    fuente.setStyleStrategy(QFont::NoAntialias); // every pixel of a digit in the digits' colour
    g.setFont(fuente);
    g.resize(283, 19);
    g.SetMaxValue(100);
    g.SetProgress(progreso);
    const QImage img = g.grab().toImage();
    QApplication::setPalette(antes);

    const int finBarra = 283 * progreso / 100;
    const QColor barra = clasica ? QColor(Qt::blue) : paleta.color(QPalette::Highlight);
    const QColor fondo = paleta.color(QPalette::Button);
    int sobreBarra = 0, fuera = 0;
    for (int x = 0; x < img.width(); ++x) {
        // The top row carries no text: it shows what lies under the digits.
        const QColor debajo = img.pixelColor(x, 0);
        QCOMPARE(debajo, x < finBarra ? barra : fondo);
        for (int y = 1; y < img.height(); ++y) {
            const QColor c = img.pixelColor(x, y);
            if (c == debajo)
                continue;
            QVERIFY2(Contraste(c, debajo) >= 4.5, qPrintable(QStringLiteral("%1 on %2 at %3,%4: %5:1")
                                                                 .arg(c.name(), debajo.name())
                                                                 .arg(x)
                                                                 .arg(y)
                                                                 .arg(Contraste(c, debajo), 0, 'f', 2)));
            ++(x < finBarra ? sobreBarra : fuera);
        }
    }
    // The digits are there, on the side of the bar they lie on.
    QCOMPARE(sobreBarra > 0, progreso > 0);
    QCOMPARE(fuera > 0, progreso < 100);
}

QTEST_MAIN(PruebaGauge)
#include "tst_gauge.moc"
