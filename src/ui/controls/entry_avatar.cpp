#include "ui/controls/entry_avatar.h"

#include <QPainter>

namespace sepal {

EntryAvatar::EntryAvatar(const QString &title, int size, QWidget *parent)
    : QWidget(parent), _title(title) {
    setFixedSize(size, size);
    setFont(uiFont(qMax(10, qRound(size * 0.42)), QFont::DemiBold));
}

void EntryAvatar::setTitle(const QString &title) {
    _title = title;
    update();
}

QString EntryAvatar::letterFor(const QString &title) {
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    return QString(trimmed.at(0)).toUpper();
}

void EntryAvatar::paintEvent(QPaintEvent *) {
    const AppColors colors = AppColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors.border, 1));
    painter.setBrush(colors.surface);
    const qreal radius = qMin(8.0, width() / 4.0);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.setPen(colors.textMuted);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, letter());
}

Pill::Pill(const QString &label, const QColor &color, QWidget *parent)
    : QWidget(parent), _label(label), _color(color) {
    setFont(uiFont(11, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

Pill::Pill(const QString &label, QColor AppColors::*role, QWidget *parent)
    : Pill(label, QColor(), parent) {
    _role = role;
}

QColor Pill::color() const {
    return _role ? AppColors::of(this).*_role : _color;
}

void Pill::setLabel(const QString &label) {
    _label = label;
    updateGeometry();
    update();
}

void Pill::setColor(const QColor &color) {
    _color = color;
    _role = nullptr;
    update();
}

QSize Pill::sizeHint() const {
    return {fontMetrics().horizontalAdvance(_label) + 16, fontMetrics().height() + 6};
}

void Pill::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor ink = color();
    painter.setBrush(withOpacity(ink, 0.12));
    const qreal radius = height() / 2.0;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, _label);
}

} // namespace sepal
