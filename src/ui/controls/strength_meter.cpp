/*
 * Turns a password into a grade and shows it as coloured bars with a label beside them.
 * setPassword() keeps the colours on view in _from, stores the new grade and restarts the
 * transition. The animation moves _progress from 0 to 1 and repaints, and barColor() mixes the old
 * colour with the target by that amount. Colours come from the theme at each paint, except for
 * those held in _from during a transition.
 */
#include "ui/controls/strength_meter.h"

#include "ui/controls/accessibility.h"
#include "ui/controls/box_painter.h"

#include <QEvent>
#include <QPainter>

namespace sepal {

namespace {
constexpr int barHeight = 4;
constexpr int barGap = tokens::space4;
constexpr int labelGap = tokens::space10;

// Linear in each channel, alpha included: t = 0 gives a, t = 1 gives b.
QColor mixColors(const QColor &a, const QColor &b, qreal t) {
    return QColor::fromRgbF(
        a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
        a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}
} // namespace

QColor strengthColor(const QWidget *context, Strength strength) {
    const AppColors colors = AppColors::of(context);
    switch (strength) {
    case Strength::veryWeak:
    case Strength::weak:
        return colors.danger;
    case Strength::fair:
        return colors.warning;
    case Strength::strong:
    case Strength::veryStrong:
        return colors.success;
    }
    return colors.danger;
}

StrengthMeter::StrengthMeter(QWidget *parent) : QWidget(parent) {
    setAccessibleText(this, QAccessible::StaticText, QString());
    setFont(uiFont(tokens::textSmall, QFont::Medium));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(16);
    _transition.setDuration(transitionMs);
    _transition.setEasingCurve(QEasingCurve::OutCubic);
    _transition.setStartValue(0.0);
    _transition.setEndValue(1.0);
    connect(&_transition, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _progress = v.toReal();
        update();
    });
    measureLabels();
}

// Reserves room for the widest of the five labels, not the current one, so the bars keep their
// width when the grade changes.
void StrengthMeter::measureLabels() {
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const Strength grade : {Strength::veryWeak, Strength::weak, Strength::fair,
                                 Strength::strong, Strength::veryStrong})
        widest = qMax(widest, metrics.horizontalAdvance(strengthLabel(grade)));
    // Rounding of the glyph positions must not cut the last letter.
    _labelWidth = widest + 2;
    update();
}

void StrengthMeter::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange)
        measureLabels();
    QWidget::changeEvent(event);
}

void StrengthMeter::setPassword(const QString &password) {
    const std::optional<Strength> grade =
        password.isEmpty() ? std::nullopt : std::optional(estimateStrength(password));
    // Typing that stays within one grade leaves a running transition alone instead of starting it
    // again.
    if (grade == _grade)
        return;
    // Must run before _grade and _progress change: barColor() still gives what is on view, so a
    // transition interrupted halfway goes on from its mixed colours without a jump.
    for (int i = 0; i < bars; ++i)
        _from[i] = barColor(i);
    _grade = grade;
    // Assistive technology reads it as its label ("Sangat kuat").
    setAccessibleText(this, QAccessible::StaticText, label());
    _progress = 0;
    _transition.stop();
    _transition.start();
    update();
}

QString StrengthMeter::label() const {
    return _grade ? strengthLabel(*_grade) : QString();
}

QColor StrengthMeter::labelColor() const {
    return _grade ? strengthColor(this, *_grade) : AppColors::of(this).textFaint;
}

QColor StrengthMeter::targetBarColor(int index) const {
    // A bar lights up when its index is not above the grade's number: a grade numbered 2 lights
    // bars 0, 1 and 2, all in that grade's colour.
    if (_grade && index <= static_cast<int>(*_grade))
        return strengthColor(this, *_grade);
    return AppColors::of(this).border;
}

QColor StrengthMeter::barColor(int index) const {
    const QColor target = targetBarColor(index);
    // Until the first grade change _from holds default, invalid colours, which must not be mixed.
    if (_progress >= 1 || !_from[index].isValid())
        return target;
    return mixColors(_from[index], target, _progress);
}

void StrengthMeter::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const qreal barsWidth = width() - _labelWidth - labelGap;
    // Five bars have four gaps between them. Taking those off first makes the last bar end exactly
    // labelGap before the label box.
    const qreal barWidth = (barsWidth - barGap * (bars - 1)) / bars;
    const qreal top = (height() - barHeight) / 2.0;
    for (int i = 0; i < bars; ++i)
        paintBox(painter, QRectF(i * (barWidth + barGap), top, barWidth, barHeight),
                 {.fill = barColor(i), .radius = barHeight / 2.0});
    painter.setPen(labelColor());
    painter.setFont(font());
    painter.drawText(QRectF(width() - _labelWidth, 0, _labelWidth, height()),
                     Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, label());
}

} // namespace sepal
