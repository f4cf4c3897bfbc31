#include "ui/controls/app_icon_button.h"

#include "ui/controls/icons.h"

#include <QMouseEvent>
#include <QPainter>

namespace sepal {

AppIconButton::AppIconButton(const QString &icon, const QString &tooltip, int size, QWidget *parent)
    : QWidget(parent), _icon(icon), _size(size) {
    setFixedSize(size, size);
    setToolTip(tooltip);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void AppIconButton::setIcon(const QString &icon) {
    _icon = icon;
    update();
}

void AppIconButton::setColor(std::optional<QColor> color) {
    _color = std::move(color);
    update();
}

QColor AppIconButton::iconColor() const {
    return _color.value_or(AppColors::of(this).textMuted);
}

void AppIconButton::enterEvent(QEnterEvent *) {
    _hovered = true;
    update();
}

void AppIconButton::leaveEvent(QEvent *) {
    _hovered = false;
    _pressed = false;
    update();
}

void AppIconButton::mousePressEvent(QMouseEvent *event) {
    _pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void AppIconButton::mouseReleaseEvent(QMouseEvent *event) {
    const bool click = _pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    _pressed = false;
    event->accept();
    if (click && _onTap) {
        const auto action = _onTap;
        action();
    }
}

void AppIconButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_hovered) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::of(this).hover);
        painter.drawRoundedRect(rect(), 6, 6);
    }
    const int iconSize = qRound(_size * 0.53);
    const QPointF at((_size - iconSize) / 2.0, (_size - iconSize) / 2.0);
    painter.drawPixmap(at, iconPixmap(_icon, iconColor(), iconSize, devicePixelRatioF()));
}

} // namespace sepal
