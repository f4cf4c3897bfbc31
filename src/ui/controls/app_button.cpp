#include "ui/controls/app_button.h"

#include "ui/controls/icons.h"
#include "ui/shell/theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace sepal {

namespace {
constexpr int iconSize = 16;
constexpr int gap = 8;
constexpr int horizontalPadding = 14;
constexpr qreal radius = 6;
constexpr int fontSize = 13;

struct ButtonColors {
    QColor fill;
    QColor content;
    QColor outline;
};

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
    : QWidget(parent), _label(label), _kind(kind), _spinner(this) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setFont(uiFont(fontSize, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _opacityAnimation.setDuration(opacityMs);
    _opacityAnimation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&_opacityAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _opacity = v.toReal();
        update();
    });
    _opacity = targetOpacity();
    refresh();
}

void AppButton::setLabel(const QString &label) {
    _label = label;
    updateGeometry();
    update();
}

void AppButton::setIcon(const QString &icon) {
    _icon = icon;
    updateGeometry();
    update();
}

void AppButton::setOnPressed(std::function<void()> action) {
    _onPressed = std::move(action);
    refresh();
}

void AppButton::setLoading(bool loading) {
    _loading = loading;
    _spinner.setRunning(loading);
    updateGeometry();
    refresh();
}

void AppButton::setExpand(bool expand) {
    setSizePolicy(expand ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

qreal AppButton::targetOpacity() const {
    if (!_onPressed && !_loading)
        return 0.4;
    if (_kind == ButtonKind::primary && _hovered)
        return 0.88;
    return 1.0;
}

void AppButton::refresh() {
    setCursor(isActive() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const qreal target = targetOpacity();
    if (!isVisible()) {
        _opacityAnimation.stop();
        _opacity = target;
    } else if (!qFuzzyCompare(target, _opacity)) {
        _opacityAnimation.stop();
        _opacityAnimation.setStartValue(_opacity);
        _opacityAnimation.setEndValue(target);
        _opacityAnimation.start();
    }
    update();
}

QSize AppButton::sizeHint() const {
    QRectF icon;
    QRectF label;
    layoutContent(&icon, &label);
    const qreal content = (icon.isNull() ? 0 : icon.width()) +
                          (label.isNull() ? 0 : label.width()) +
                          (!icon.isNull() && !label.isNull() ? gap : 0);
    const bool iconOnly = label.isNull();
    const int width =
        iconOnly ? qMax(height, qCeil(content) + 2 * 8) : qCeil(content) + 2 * horizontalPadding;
    return {width, height};
}

void AppButton::layoutContent(QRectF *icon, QRectF *label) const {
    const bool showsIcon = _loading || !_icon.isEmpty();
    const qreal labelWidth = _label.isEmpty() ? 0 : fontMetrics().horizontalAdvance(_label);
    const qreal total =
        (showsIcon ? iconSize : 0) + labelWidth + (showsIcon && labelWidth > 0 ? gap : 0);
    qreal x = (width() - total) / 2;
    const qreal middle = height / 2.0;
    *icon = showsIcon ? QRectF(x, middle - iconSize / 2.0, iconSize, iconSize) : QRectF();
    if (showsIcon)
        x += iconSize + (labelWidth > 0 ? gap : 0);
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

void AppButton::enterEvent(QEnterEvent *) {
    _hovered = true;
    refresh();
}

void AppButton::leaveEvent(QEvent *) {
    _hovered = false;
    _pressed = false;
    refresh();
}

void AppButton::mousePressEvent(QMouseEvent *event) {
    _pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void AppButton::mouseReleaseEvent(QMouseEvent *event) {
    const bool click = _pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    _pressed = false;
    event->accept();
    if (click && isActive()) {
        // The action may replace or delete this button; keep a copy of it.
        const auto action = _onPressed;
        action();
    }
}

void AppButton::paintEvent(QPaintEvent *) {
    const AppColors c = AppColors::of(this);
    const ButtonColors colors = colorsFor(_kind, _hovered, c);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(_opacity);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(colors.outline.alpha() ? QPen(colors.outline, 1) : Qt::NoPen);
    painter.setBrush(colors.fill);
    painter.drawRoundedRect(shape, radius, radius);

    QRectF icon;
    QRectF label;
    layoutContent(&icon, &label);
    if (_loading)
        _spinner.paint(painter, icon.adjusted(1, 1, -1, -1), colors.content);
    else if (!icon.isNull())
        painter.drawPixmap(icon.topLeft(),
                           iconPixmap(_icon, colors.content, iconSize, devicePixelRatioF()));
    if (!label.isNull()) {
        painter.setPen(colors.content);
        painter.setFont(font());
        painter.drawText(label, Qt::AlignCenter, _label);
    }
}

} // namespace sepal
