// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TGauge.h"

#include "platform/ContenedorAccesible.h"

#include <QAccessible>
#include <QAccessibleValueChangeEvent>
#include <QAccessibleWidget>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// What a screen reader learns of the gauge: a progress bar whose value is the progress, between 0
// and the maximum, and whose text is the percentage it shows (read-only text, so a reader can say it
// as it stands). Its parent is the window, past the bevels it lies on.
class TGaugeAccesible : public QAccessibleWidget, public QAccessibleValueInterface, public QAccessibleTextInterface {
public:
    // Paints a progress bar with its percentage and tells screen readers of the same state. The
    // setters keep the progress within its range, ask for a repaint and then send the
    // accessibility events through AvisarLectores. The first gauge built installs a factory, from
    // which Qt gets the accessible object for a gauge; that object holds no copy of the values but
    // reads them from the widget at each call. Painting and accessibility both take the percentage
    // from Texto.
    explicit TGaugeAccesible(TGauge* gauge) : QAccessibleWidget(gauge, QAccessible::ProgressBar) {}

    // The result travels as a void pointer, so each interface is cast to its own base first: with
    // several bases, their addresses inside the object differ.
    void* interface_cast(QAccessible::InterfaceType tipo) override {
        if (tipo == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        if (tipo == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(tipo);
    }
    QAccessibleInterface* parent() const override { return ContenedorAccesible::PadreDe(Gauge()); }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Value ? Gauge()->Texto() : QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return Gauge()->Progress(); }
    void setCurrentValue(const QVariant&) override {} // it shows progress; nobody sets it by hand
    QVariant maximumValue() const override { return Gauge()->MaxValue(); }
    QVariant minimumValue() const override { return Gauge()->MinValue(); }
    QVariant minimumStepSize() const override { return 1; }

    // The percentage as text: no selection, no caret, no attributes.
    void selection(int, int* inicio, int* fin) const override { *inicio = *fin = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int inicio, int fin) const override {
        const QString t = Gauge()->Texto();
        // A negative or too large end means the end of the text: of three characters, (1, -1)
        // gives the last two, and (3, 9) gives an empty string.
        if (fin < 0 || fin > t.size())
            fin = static_cast<int>(t.size());
        return inicio < 0 || inicio >= fin ? QString() : t.mid(inicio, fin - inicio);
    }
    int characterCount() const override { return static_cast<int>(Gauge()->Texto().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* inicio, int* fin) const override {
        *inicio = *fin = 0;
        return {};
    }

private:
    TGauge* Gauge() const { return static_cast<TGauge*>(widget()); }
};

// WCAG 2's relative luminance and contrast ratio.
double Luminancia(const QColor& c) {
    // Undoes the sRGB curve, since the weights below hold for linear light only.
    const auto lineal = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const QColor rgb = c.toRgb();
    return 0.2126 * lineal(rgb.redF()) + 0.7152 * lineal(rgb.greenF()) + 0.0722 * lineal(rgb.blueF());
}

double Contraste(const QColor& a, const QColor& b) {
    const double la = Luminancia(a);
    const double lb = Luminancia(b);
    // The lighter colour goes on top, so the order of the arguments does not matter: equal colours
    // give 1, and black with white gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr double ContrasteLegible = 4.5; // WCAG AA for text

QAccessibleInterface* FabricaAccesible(const QString& clase, QObject* objeto) {
    // The name is checked before the cast because Qt offers the factory other classes too; null
    // leaves those to the remaining factories.
    if (clase == QLatin1String("TGauge") && objeto && objeto->isWidgetType())
        return new TGaugeAccesible(static_cast<TGauge*>(objeto));
    return nullptr;
}

} // namespace

TGauge::TGauge(QWidget* parent) : QWidget(parent) {
    // A static's initialiser runs once, so the factory is installed a single time however many
    // gauges are made.
    static const bool instalada = (QAccessible::installFactory(FabricaAccesible), true);
    (void)instalada;
    setAccessibleName(QStringLiteral("Progreso"));
}

void TGauge::SetMaxValue(int valor) {
    // The maximum never drops below the minimum, which std::clamp in SetProgress relies on.
    // Lowering it pulls the progress along: 80 of 100 becomes 50 of 50.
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

// The value event goes out at each call, the text event only when the text differs from the one
// last told. With a maximum of 1000, going from 3 to 4 changes the value but leaves the percentage
// at 0.
void TGauge::AvisarLectores() {
    QAccessibleValueChangeEvent evento(this, progress_);
    QAccessible::updateAccessibility(&evento);
    if (const QString texto = Texto(); texto != textoAvisado_) {
        QAccessibleTextUpdateEvent cambio(this, 0, textoAvisado_, texto);
        textoAvisado_ = texto;
        QAccessible::updateAccessibility(&cambio);
    }
}

// The division rounds down, so 999 of 1000 gives 99, and 100 is reached only at the maximum. A
// maximum of 0 gives 0 instead of dividing by it.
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

TGauge::Colores TGauge::ColoresEnUso() const {
    const QPalette& paleta = palette();
    const QColor fuera = paleta.color(QPalette::WindowText);
    // The gauge's own colours are taken as a set or not at all. The back colour doubles as the
    // text over the bar, so it must stand out from the fore colour, and the palette's window text
    // must stand out from it in turn. An unset colour or too little contrast falls back to the
    // palette.
    if (foreColor_.isValid() && backColor_.isValid() && Contraste(backColor_, foreColor_) >= ContrasteLegible &&
        Contraste(fuera, backColor_) >= ContrasteLegible)
        return {backColor_, foreColor_, backColor_, fuera};
    return {paleta.color(QPalette::Button), paleta.color(QPalette::Highlight), paleta.color(QPalette::HighlightedText),
            fuera};
}

void TGauge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Colores colores = ColoresEnUso();
    const QRect todo = rect();
    // The bar moves in whole percents: 200 pixels at 45 percent give 90.
    const QRect barra(0, 0, width() * PercentDone() / 100, height());
    p.fillRect(todo, colores.fondo);
    p.fillRect(barra, colores.barra);

    // The number in two tones, so it stays readable where the bar runs under it.
    const QString texto = Texto();
    p.setPen(colores.textoFuera);
    // Both passes centre the text in the whole gauge, so the two halves line up at the bar's edge;
    // only the clip differs, first the part right of the bar, then the bar.
    p.setClipRect(todo.adjusted(barra.width(), 0, 0, 0));
    p.drawText(todo, Qt::AlignCenter, texto);
    p.setPen(colores.textoSobreBarra);
    p.setClipRect(barra);
    p.drawText(todo, Qt::AlignCenter, texto);
}
