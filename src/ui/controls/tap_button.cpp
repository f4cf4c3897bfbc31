/*
 * Sends mouse and keyboard activation through QAbstractButton's click, with a busy state that
 * blocks both. Hover and focus changes ask for a repaint, and subclasses draw their shape in
 * shapeRect() and then call paintFocusRing(). The two share showsFocusRing(), so the room for the
 * ring and the ring itself appear together.
 */
#include "ui/controls/tap_button.h"

#include "ui/controls/accessibility.h"
#include "ui/controls/box_painter.h"
#include "ui/shell/theme.h"

#include <QKeyEvent>
#include <QPainter>

namespace sepal {

TapButton::TapButton(QWidget *parent) : QAbstractButton(parent) {
    installAccessibility();
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

QAccessible::Role TapButton::accessibleRole() const {
    if (!isCheckable())
        return QAccessible::Button;
    return autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
}

// The toolkit asks this for mouse presses and releases, so a busy button does not react to the
// mouse even while it is enabled.
bool TapButton::hitButton(const QPoint &pos) const {
    return !isBusy() && rect().contains(pos);
}

void TapButton::enterEvent(QEnterEvent *event) {
    _hovered = true;
    hoverChanged();
    QAbstractButton::enterEvent(event);
}

void TapButton::leaveEvent(QEvent *event) {
    _hovered = false;
    hoverChanged();
    QAbstractButton::leaveEvent(event);
}

void TapButton::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    const bool activates = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    if (activates && event->modifiers() == Qt::NoModifier) {
        // A held key clicks once, as its repeats are skipped. Skipped presses are still accepted,
        // so Enter does not travel on to a parent that might act on it.
        if (!event->isAutoRepeat() && isActive())
            click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void TapButton::keyReleaseEvent(QKeyEvent *event) {
    // Space acts on its press above; the toolkit's own release would click a second time.
    if (event->key() == Qt::Key_Space) {
        event->accept();
        return;
    }
    QAbstractButton::keyReleaseEvent(event);
}

void TapButton::focusInEvent(QFocusEvent *event) {
    QAbstractButton::focusInEvent(event);
    update();
}

void TapButton::focusOutEvent(QFocusEvent *event) {
    QAbstractButton::focusOutEvent(event);
    update();
}

// The shape is full size without focus and shrinks on all four sides with it, so the control's own
// size and the layout around it stay put.
QRectF TapButton::shapeRect() const {
    const qreal inset = showsFocusRing() ? tokens::focusRingWidth + ringGap : 0;
    return QRectF(rect()).adjusted(inset, inset, -inset, -inset);
}

void TapButton::paintFocusRing(QPainter &painter, const QRectF &outline, qreal radius) const {
    if (!showsFocusRing())
        return;
    painter.save();
    // The caller may be painting at reduced opacity; the ring is drawn at full strength, and
    // restore() brings the caller's setting back.
    painter.setOpacity(1);
    paintRing(painter, outline, AppColors::of(this).accent, radius);
    painter.restore();
}

} // namespace sepal
