#pragma once

#include "ui/controls/spinner.h"

#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace sepal {

enum class ButtonKind { primary, secondary, ghost, danger };

// The text button of every screen, with an optional icon. Without an action, or while loading,
// it ignores clicks; it never takes the keyboard focus.
class AppButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 32;
    static constexpr int opacityMs = 120;

    AppButton(const QString &label, ButtonKind kind, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    QString label() const { return _label; }
    // A name of the bundled icon set; empty for none.
    void setIcon(const QString &icon);
    QString icon() const { return _icon; }
    void setOnPressed(std::function<void()> action);
    void setLoading(bool loading);
    bool isLoading() const { return _loading; }
    // True: as wide as the space it is given; false: as wide as its content.
    void setExpand(bool expand);
    ButtonKind kind() const { return _kind; }

    bool isActive() const { return _onPressed && !_loading; }
    bool isHovered() const { return _hovered; }
    // The opacity it is heading for (0.4 disabled, 0.88 primary under the pointer, else 1).
    qreal targetOpacity() const;
    qreal opacity() const { return _opacity; }
    // Where the icon or spinner and the label sit, for layout checks.
    QRectF iconRect() const;
    QRectF labelRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void layoutContent(QRectF *icon, QRectF *label) const;

    QString _label;
    QString _icon;
    ButtonKind _kind;
    std::function<void()> _onPressed;
    bool _loading = false;
    bool _hovered = false;
    bool _pressed = false;
    qreal _opacity = 0.4;
    QVariantAnimation _opacityAnimation;
    Spinner _spinner;
};

} // namespace sepal
