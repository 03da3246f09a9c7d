#include "platform/TGauge.h"

#include <QPainter>

#include <algorithm>

TGauge::TGauge(QWidget* parent) : QWidget(parent) {}

void TGauge::SetMaxValue(int valor) {
    maxValue_ = std::max(valor, MinValue());
    progress_ = std::min(progress_, maxValue_);
    update();
}

void TGauge::SetProgress(int valor) {
    progress_ = std::clamp(valor, MinValue(), maxValue_);
    update();
}

int TGauge::PercentDone() const {
    if (maxValue_ == 0)
        return 0;
    // 64 bits: 100 * progress overflows an int long before progress does.
    return static_cast<int>(100LL * progress_ / maxValue_);
}

void TGauge::SetForeColor(const QColor& color) {
    foreColor_ = color;
    update();
}

void TGauge::SetBackColor(const QColor& color) {
    backColor_ = color;
    update();
}

void TGauge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect todo = rect();
    const QRect barra(0, 0, width() * PercentDone() / 100, height());
    p.fillRect(todo, backColor_);
    p.fillRect(barra, foreColor_);

    // The number in two tones, so it stays readable where the bar runs under it.
    const QString texto = Texto();
    p.setPen(palette().color(QPalette::WindowText));
    p.setClipRect(todo.adjusted(barra.width(), 0, 0, 0));
    p.drawText(todo, Qt::AlignCenter, texto);
    p.setPen(backColor_);
    p.setClipRect(barra);
    p.drawText(todo, Qt::AlignCenter, texto);
}
