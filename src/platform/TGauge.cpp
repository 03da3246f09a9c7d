#include "platform/TGauge.h"

#include <QAccessibleValueChangeEvent>
#include <QAccessibleWidget>
#include <QPainter>

#include <algorithm>

namespace {

// What a screen reader learns of the gauge: a progress bar whose value is the progress, between 0
// and the maximum, and whose text is the percentage it shows.
class TGaugeAccesible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TGaugeAccesible(TGauge* gauge) : QAccessibleWidget(gauge, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType tipo) override {
        if (tipo == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(tipo);
    }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Value ? Gauge()->Texto() : QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return Gauge()->Progress(); }
    void setCurrentValue(const QVariant&) override {} // it shows progress; nobody sets it by hand
    QVariant maximumValue() const override { return Gauge()->MaxValue(); }
    QVariant minimumValue() const override { return Gauge()->MinValue(); }
    QVariant minimumStepSize() const override { return 1; }

private:
    TGauge* Gauge() const { return static_cast<TGauge*>(widget()); }
};

QAccessibleInterface* FabricaAccesible(const QString& clase, QObject* objeto) {
    if (clase == QLatin1String("TGauge") && objeto && objeto->isWidgetType())
        return new TGaugeAccesible(static_cast<TGauge*>(objeto));
    return nullptr;
}

} // namespace

TGauge::TGauge(QWidget* parent) : QWidget(parent) {
    static const bool instalada = (QAccessible::installFactory(FabricaAccesible), true);
    (void)instalada;
    setAccessibleName(QStringLiteral("Progreso"));
}

void TGauge::SetMaxValue(int valor) {
    maxValue_ = std::max(valor, MinValue());
    progress_ = std::min(progress_, maxValue_);
    update();
    AvisarLectores();
}

void TGauge::SetProgress(int valor) {
    progress_ = std::clamp(valor, MinValue(), maxValue_);
    update();
    AvisarLectores();
}

void TGauge::AvisarLectores() {
    QAccessibleValueChangeEvent evento(this, progress_);
    QAccessible::updateAccessibility(&evento);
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
