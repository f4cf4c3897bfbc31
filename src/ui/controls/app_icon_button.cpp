/*
 * Paints a square button of fixed size from a single icon, over a fill while the pointer is on it.
 * The setters only store a value and ask for a repaint; the icon's pixmap and colour are looked up
 * during painting, so an unset colour follows the theme in force at that moment.
 */
#include "ui/controls/app_icon_button.h"

#include "ui/controls/box_painter.h"
#include "ui/controls/icons.h"

#include <QAccessible>
#include <QEvent>
#include <QPainter>

namespace sepal {

AppIconButton::AppIconButton(const QString &icon, const QString &tooltip, int size, QWidget *parent)
    : TapButton(parent), _icon(icon), _size(size) {
    setFixedSize(size, size);
    setToolTip(tooltip);
    setCursor(Qt::PointingHandCursor);
}

void AppIconButton::setIcon(const QString &icon) {
    _icon = icon;
    update();
}

void AppIconButton::setColor(std::optional<QColor> color) {
    _color = color;
    update();
}

QColor AppIconButton::iconColor() const {
    return _color.value_or(AppColors::of(this).textMuted);
}

bool AppIconButton::event(QEvent *event) {
    // The tooltip names the button ("Salin password"): a new one is a new name.
    if (event->type() == QEvent::ToolTipChange && QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
    return TapButton::event(event);
}

void AppIconButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isHovered())
        paintBox(painter, rect(),
                 {.fill = AppColors::of(this).hover, .radius = tokens::controlRadius});
    paintFocusRing(painter, rect(), tokens::controlRadius);
    // The icon takes about half the side: for 30, 15.9 rounds to 16, which leaves (30 - 16) / 2 =
    // 7 on each side.
    const int iconSize = qRound(_size * 0.53);
    const QPointF at((_size - iconSize) / 2.0, (_size - iconSize) / 2.0);
    painter.drawPixmap(at, iconPixmap(_icon, iconColor(), iconSize, devicePixelRatioF()));
}

} // namespace sepal
