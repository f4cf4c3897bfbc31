#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

namespace sepal {

// A small on/off switch: the track in `accent` when on and `border` when off, the thumb in
// `background`. A standard checkable button underneath, so Tab reaches it and Space toggles it;
// `clicked(bool)` reports a change made by the user, `toggled(bool)` every change.
class AppSwitch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int trackWidth = 34;
    static constexpr int trackHeight = 20;
    static constexpr int animationMs = 150;

    explicit AppSwitch(QWidget *parent = nullptr);

    // Where the thumb is: 0 at the off end, 1 at the on end; between while it moves.
    qreal position() const { return _position; }
    // Whether the keyboard focus ring is drawn (focus that came from the keyboard).
    bool showsFocusRing() const { return hasFocus() && _keyboardFocus; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void moveThumb(bool checked);

    qreal _position = 0;
    bool _keyboardFocus = false;
    QVariantAnimation _motion;
};

} // namespace sepal
