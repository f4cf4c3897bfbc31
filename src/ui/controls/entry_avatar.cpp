/*
 * Paints letter avatars and pills, either as widgets or straight into a painter the caller brings.
 * The widgets' paint events hand their box, text and colours to the same free functions, so both
 * ways look alike. A widget sets its font once, in the constructor, but looks up theme colours at
 * each paint.
 */
#include "ui/controls/entry_avatar.h"

#include "ui/controls/accessibility.h"
#include "ui/controls/box_painter.h"

#include <QPainter>

namespace sepal {

// The letter takes 42 % of the side but never drops below textTiny: 32 gives 13.44, so 13; 20
// gives 8.4, raised to 10.
QFont avatarFont(int side) {
    return uiFont(qMax(tokens::textTiny, qRound(side * 0.42)), QFont::DemiBold);
}

EntryAvatar::EntryAvatar(const QString &title, int size, QWidget *parent)
    : QWidget(parent), _title(title) {
    setFixedSize(size, size);
    setFont(avatarFont(size));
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
    painter.setFont(font());
    paintAvatar(painter, rect(), _title, colors.surface, colors);
}

void paintAvatar(QPainter &painter, const QRectF &box, const QString &title, const QColor &fill,
                 const AppColors &colors) {
    // A quarter of the width caps the corner on small avatars: 24 px gets radius 6, while 32 px
    // and up get 8.
    paintBox(painter, box,
             {.fill = fill,
              .border = colors.border,
              .radius = qMin(tokens::tileRadius, box.width() / 4.0)});
    // Has to follow paintBox, which leaves the border's pen in the painter.
    painter.setPen(colors.textMuted);
    painter.drawText(box, Qt::AlignCenter, EntryAvatar::letterFor(title));
}

QFont pillFont() {
    return uiFont(tokens::textCaption, QFont::Medium);
}

QSize pillSize(const QFontMetrics &metrics, const QString &label) {
    // The scale's step beside the label; a tight 3 px above and below keeps the pill a capsule.
    constexpr int besideLabel = tokens::space8;
    constexpr int aboveLabel = 3;
    // A label 30 wide in a face 14 high gives 46 by 20.
    return {metrics.horizontalAdvance(label) + 2 * besideLabel, metrics.height() + 2 * aboveLabel};
}

void paintPill(QPainter &painter, const QRectF &box, const QString &label, const QColor &ink) {
    paintBox(painter, box, {.fill = withOpacity(ink, 0.12), .radius = box.height() / 2});
    painter.setPen(ink);
    painter.drawText(box, Qt::AlignCenter, label);
}

Pill::Pill(const QString &label, const QColor &color, QWidget *parent)
    : QWidget(parent), _label(label), _color(color) {
    setAccessibleText(this, QAccessible::StaticText, label);
    setFont(pillFont());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

Pill::Pill(const QString &label, QColor AppColors::*role, QWidget *parent)
    : Pill(label, QColor(), parent) {
    // With a role set, color() passes over the invalid colour handed to the other constructor.
    _role = role;
}

QColor Pill::color() const {
    return _role ? AppColors::of(this).*_role : _color;
}

void Pill::setLabel(const QString &label) {
    _label = label;
    // The size hint depends on the label's width, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void Pill::setColor(const QColor &color) {
    _color = color;
    // color() prefers a role, so the role must go for the fixed colour to show.
    _role = nullptr;
    update();
}

QSize Pill::sizeHint() const {
    return pillSize(fontMetrics(), _label);
}

void Pill::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setFont(font());
    paintPill(painter, rect(), _label, color());
}

} // namespace sepal
