// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// A horizontal percentage gauge: a bar filled to the whole percentage of Progress over MaxValue,
// with that number and "%" centred on it. The minimum is always 0. Screen readers see a progress bar
// named "Progreso" and read its value through Qt's accessible value interface, and the percentage it
// shows as its text.
//
// The bar is drawn in ForeColor over BackColor, the digits in BackColor over the bar and in the
// palette's WindowText beside it, as the classic gauge did. Where the palette makes those digits hard
// to read (a dark or a high-contrast palette: under 4.5:1 against what lies under them), or where no
// colours were given, the palette's own are used, as QProgressBar uses them: the bar in Highlight,
// the digits in HighlightedText over it and WindowText beside it, over Button.
class TGauge : public QWidget {
    Q_OBJECT
public:
    explicit TGauge(QWidget* parent = nullptr);

    int MinValue() const { return 0; }
    int MaxValue() const { return maxValue_; }
    void SetMaxValue(int valor); // below 0 counts as 0; a progress above it is brought down
    int Progress() const { return progress_; }
    void SetProgress(int valor); // clamped to 0..MaxValue
    // The whole part of 100 * Progress / MaxValue; 0 when MaxValue is 0.
    int PercentDone() const;
    QString Texto() const { return QString::number(PercentDone()) + QLatin1Char('%'); }

    // The colours asked for; an invalid one leaves the palette's.
    QColor ForeColor() const { return foreColor_; }
    void SetForeColor(const QColor& color);
    QColor BackColor() const { return backColor_; }
    void SetBackColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    struct Colores {
        QColor fondo, barra, textoSobreBarra, textoFuera;
    };
    Colores ColoresEnUso() const;
    void AvisarLectores();

    int maxValue_ = 100;
    int progress_ = 0;
    QString textoAvisado_ = QStringLiteral("0%"); // the percentage screen readers were last told
    QColor foreColor_;
    QColor backColor_;
};
