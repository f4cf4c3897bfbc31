#pragma once

#include <QAbstractButton>
#include <QAccessible>

class QPainter;

namespace sepal {

// The base of every custom-painted control that acts on a click: a real button for the keyboard
// and for assistive technology. A click never takes the keyboard focus, so typing goes on where
// it was; Tab reaches it, a 2 px ring in `accent` shows it, and Space or Enter activates it.
class TapButton : public QAbstractButton {
    Q_OBJECT
public:
    // Between the ring and a filled shape inside it, so the ring shows on any fill.
    static constexpr int ringGap = 1;

    explicit TapButton(QWidget *parent = nullptr);

    bool isHovered() const { return _hovered; }
    bool showsFocusRing() const { return hasFocus(); }
    // Whether it runs a click now: enabled and not busy.
    bool isActive() const { return isEnabled() && !isBusy(); }
    // Busy (a running operation): shown to assistive technology, and clicks are ignored.
    virtual bool isBusy() const { return false; }
    virtual QAccessible::Role accessibleRole() const;
    // Added to the toolkit's states, such as the selected item of a list of choices.
    virtual void addAccessibleState(QAccessible::State &) const {}

protected:
    // The ring just inside `outline`, rounded by `radius`.
    void paintFocusRing(QPainter &painter, const QRectF &outline, qreal radius) const;
    // `rect()`, shrunk so a filled shape leaves room for the ring while it shows.
    QRectF shapeRect() const;
    virtual void hoverChanged() { update(); }

    bool hitButton(const QPoint &pos) const override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool _hovered = false;
};

} // namespace sepal
