/*
 * Paints an on/off switch on top of a checkable toolkit button and animates its thumb. The
 * button's toggled signal leads to moveThumb(), which runs the animation; each step stores
 * _position and asks for a repaint, and paintEvent() derives both the thumb's place and the
 * track's colour from that one number.
 */
#include "ui/controls/app_switch.h"

#include "ui/controls/box_painter.h"
#include "ui/shell/theme.h"

#include <QFocusEvent>
#include <QPainter>

namespace sepal {

namespace {
// Room around the track for the focus ring.
constexpr int ringGap = 3;
constexpr qreal thumbInset = 2;

// Blends each channel, alpha included, in a straight line: t = 0 gives `a`, t = 1 gives `b`, and
// 0.2 to 0.6 at t = 0.25 gives 0.3.
QColor mixColors(const QColor &a, const QColor &b, qreal t) {
    return QColor::fromRgbF(
        a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
        a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}
} // namespace

AppSwitch::AppSwitch(QWidget *parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _motion.setDuration(animationMs);
    _motion.setEasingCurve(QEasingCurve::OutCubic);
    connect(&_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _position = value.toReal();
        update();
    });
    // toggled follows both a click and setChecked(), so the thumb keeps up with changes made in
    // code too.
    connect(this, &QAbstractButton::toggled, this, &AppSwitch::moveThumb);
}

QSize AppSwitch::sizeHint() const {
    return {trackWidth + 2 * ringGap, trackHeight + 2 * ringGap};
}

void AppSwitch::moveThumb(bool checked) {
    const qreal target = checked ? 1.0 : 0.0;
    // Stopped before either branch, or a running slide would overwrite the position set below.
    _motion.stop();
    // A switch set before it is shown starts in place instead of sliding in.
    if (!isVisible()) {
        _position = target;
        update();
        return;
    }
    // A switch toggled back midway returns from where the thumb is, not from the far end.
    _motion.setStartValue(_position);
    _motion.setEndValue(target);
    _motion.start();
}

void AppSwitch::focusInEvent(QFocusEvent *event) {
    // Any other reason, such as a mouse click or the window becoming active again, clears the
    // flag, so the ring stays away.
    const Qt::FocusReason reason = event->reason();
    _keyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                     reason == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

void AppSwitch::focusOutEvent(QFocusEvent *event) {
    _keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

void AppSwitch::changeEvent(QEvent *event) {
    if (event->type() == QEvent::EnabledChange)
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QAbstractButton::changeEvent(event);
}

void AppSwitch::paintEvent(QPaintEvent *) {
    const AppColors colors = AppColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.4);

    const QRectF track((width() - trackWidth) / 2.0, (height() - trackHeight) / 2.0, trackWidth,
                       trackHeight);
    if (showsFocusRing()) {
        // The ring is 40 by 26, exactly the size hint, and half its height as radius keeps its
        // ends round like the track's.
        const QRectF ring = track.adjusted(-ringGap, -ringGap, ringGap, ringGap);
        paintRing(painter, ring, colors.accent, ring.height() / 2);
    }
    paintBox(
        painter, track,
        {.fill = mixColors(colors.border, colors.accent, _position), .radius = trackHeight / 2.0});

    // The thumb is 20 - 4 = 16 across and travels 34 - 4 - 16 = 14. Its left edge thus goes from 2
    // to 16 within the track, and at the on end its right edge is at 32, again 2 from the border.
    const qreal diameter = trackHeight - 2 * thumbInset;
    const qreal travel = trackWidth - 2 * thumbInset - diameter;
    painter.setBrush(colors.background);
    painter.drawEllipse(QRectF(track.left() + thumbInset + travel * _position,
                               track.top() + thumbInset, diameter, diameter));
}

} // namespace sepal
