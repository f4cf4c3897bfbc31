/*
 * Draws a push button whose colours, opacity and content are worked out from its kind and its
 * hover, enabled and loading states. Changes that affect cursor or opacity go through refresh(),
 * which either jumps to the new opacity or starts a fade; the fade writes _opacity and asks for a
 * repaint, and paintEvent() reads it. layoutContent() is the one source of geometry: the size
 * hint, the rectangle getters and the painting all use it, so what is measured is what is drawn.
 */
#include "ui/controls/app_button.h"

#include "ui/controls/box_painter.h"
#include "ui/controls/icons.h"
#include "ui/shell/theme.h"

#include <QEvent>
#include <QPainter>

namespace sepal {

namespace {
constexpr int iconSide = 16;
constexpr int gap = tokens::space8;
constexpr int horizontalPadding = tokens::space14;

struct ButtonColors {
    QColor fill;
    QColor content;
    QColor outline;
};

// A primary button ignores `hovered` here, because its hover shows as the lower opacity from
// targetOpacity(). The other kinds answer the pointer with a different fill instead.
ButtonColors colorsFor(ButtonKind kind, bool hovered, const AppColors &c) {
    switch (kind) {
    case ButtonKind::primary:
        return {c.accent, c.onAccent, c.accent};
    case ButtonKind::secondary:
        return {hovered ? c.hover : c.background, c.text, c.border};
    case ButtonKind::ghost:
        return {hovered ? c.hover : Qt::transparent, c.text, Qt::transparent};
    case ButtonKind::danger:
        return {hovered ? withOpacity(c.danger, 0.1) : c.background, c.danger, c.border};
    }
    return {};
}
} // namespace

AppButton::AppButton(const QString &label, ButtonKind kind, QWidget *parent)
    : TapButton(parent), _kind(kind), _spinner(this) {
    setText(label);
    setFont(uiFont(tokens::textBody, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _opacityAnimation.setDuration(opacityMs);
    _opacityAnimation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&_opacityAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _opacity = v.toReal();
        update();
    });
    _opacity = targetOpacity();
    // The button is not visible yet, so this sets the cursor and opacity without a fade.
    refresh();
}

void AppButton::setLabel(const QString &label) {
    setText(label);
    // The label is part of the size hint, so the parent layout has to ask for it again; a repaint
    // alone would keep the old width.
    updateGeometry();
    update();
}

void AppButton::setIcon(const QString &icon) {
    _icon = icon;
    updateGeometry();
    update();
}

void AppButton::setLoading(bool loading) {
    // Leaving early on an unchanged value avoids announcing a busy change that did not happen.
    if (_loading == loading)
        return;
    _loading = loading;
    _spinner.setRunning(loading);
    // The spinner takes a place even where there is no icon, so loading can make the button wider.
    updateGeometry();
    refresh();
    // The event carries which state changed, not its new value, so `busy` is set both when loading
    // starts and when it ends.
    QAccessible::State busy;
    busy.busy = true;
    QAccessibleStateChangeEvent event(this, busy);
    QAccessible::updateAccessibility(&event);
}

void AppButton::setExpand(bool expand) {
    setSizePolicy(expand ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AppButton::changeEvent(QEvent *event) {
    if (event->type() == QEvent::EnabledChange)
        refresh();
    TapButton::changeEvent(event);
}

// The order matters: the disabled case wins over hover, so a disabled primary button under the
// pointer gets 0.4 and not 0.88. A button that is disabled while loading is not dimmed.
qreal AppButton::targetOpacity() const {
    if (!isEnabled() && !_loading)
        return 0.4;
    if (_kind == ButtonKind::primary && isHovered())
        return 0.88;
    return 1.0;
}

void AppButton::refresh() {
    setCursor(isActive() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const qreal target = targetOpacity();
    // A hidden button takes the target at once, so it does not fade when it is next shown.
    if (!isVisible()) {
        _opacityAnimation.stop();
        _opacity = target;
    } else if (!qFuzzyCompare(target, _opacity)) {
        _opacityAnimation.stop();
        // Starting from the present opacity lets a fade that is turned round midway, say at 0.94,
        // go on from there without a jump.
        _opacityAnimation.setStartValue(_opacity);
        _opacityAnimation.setEndValue(target);
        _opacityAnimation.start();
    }
    update();
}

QSize AppButton::sizeHint() const {
    QRectF icon;
    QRectF label;
    // The positions depend on the current width, but only the two widths are used here, so the
    // hint does not change with the button's size.
    layoutContent(&icon, &label);
    const qreal content = (icon.isNull() ? 0 : icon.width()) +
                          (label.isNull() ? 0 : label.width()) +
                          (!icon.isNull() && !label.isNull() ? gap : 0);
    const bool iconOnly = label.isNull();
    // Without a label the button is at least as wide as it is high. Fractions are rounded up, so a
    // content width of 40.3 gets 41 and the text is not squeezed.
    const int width = iconOnly ? qMax(height, qCeil(content) + 2 * tokens::space8)
                               : qCeil(content) + 2 * horizontalPadding;
    return {width, height};
}

// Centres icon, gap and label as one group; the gap counts only when both are there. An icon alone
// in a button 32 wide starts at x = (32 - 16) / 2 = 8, and at y = 16 - 8 = 8. A part that is not
// shown comes back as a null rectangle, which the callers test for.
void AppButton::layoutContent(QRectF *icon, QRectF *label) const {
    const bool showsIcon = _loading || !_icon.isEmpty();
    const QString shown = text();
    const qreal labelWidth = shown.isEmpty() ? 0 : QFontMetricsF(font()).horizontalAdvance(shown);
    const qreal total =
        (showsIcon ? iconSide : 0) + labelWidth + (showsIcon && labelWidth > 0 ? gap : 0);
    qreal x = (width() - total) / 2;
    const qreal middle = height / 2.0;
    *icon = showsIcon ? QRectF(x, middle - iconSide / 2.0, iconSide, iconSide) : QRectF();
    if (showsIcon)
        x += iconSide + (labelWidth > 0 ? gap : 0);
    *label = labelWidth > 0 ? QRectF(x, 0, labelWidth, height) : QRectF();
}

QRectF AppButton::iconRect() const {
    QRectF icon;
    QRectF label;
    layoutContent(&icon, &label);
    return icon;
}

QRectF AppButton::labelRect() const {
    QRectF icon;
    QRectF label;
    layoutContent(&icon, &label);
    return label;
}

void AppButton::paintEvent(QPaintEvent *) {
    const AppColors c = AppColors::of(this);
    const ButtonColors colors = colorsFor(_kind, isHovered(), c);
    QPainter painter(this);
    paintFocusRing(painter, rect(), tokens::controlRadius);
    // Set after the focus ring is drawn, so that a dimmed button keeps its ring at full strength.
    painter.setOpacity(_opacity);
    // A clear outline still insets the shape, so that every kind of button has the same size.
    paintBox(painter, shapeRect(),
             {.fill = colors.fill, .border = colors.outline, .radius = tokens::controlRadius});

    QRectF icon;
    QRectF label;
    layoutContent(&icon, &label);
    if (_loading)
        _spinner.paint(painter, icon.adjusted(1, 1, -1, -1), colors.content);
    else if (!icon.isNull())
        painter.drawPixmap(icon.topLeft(),
                           iconPixmap(_icon, colors.content, iconSide, devicePixelRatioF()));
    if (!label.isNull()) {
        painter.setPen(colors.content);
        painter.setFont(font());
        painter.drawText(label, Qt::AlignCenter, text());
    }
}

} // namespace sepal
