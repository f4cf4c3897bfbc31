#pragma once

#include "ui/controls/spinner.h"
#include "ui/controls/tap_button.h"

#include <QVariantAnimation>

namespace sepal {

enum class ButtonKind { primary, secondary, ghost, danger };

// The text button of every screen, with an optional icon. Disabled, or while loading, it ignores
// clicks; `clicked` reports a click, the Space or Enter key.
class AppButton : public TapButton {
    Q_OBJECT
public:
    static constexpr int height = 32;
    static constexpr int opacityMs = 120;

    AppButton(const QString &label, ButtonKind kind, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    QString label() const { return text(); }
    // A name of the bundled icon set; empty for none.
    void setIcon(const QString &icon);
    QString icon() const { return _icon; }
    void setLoading(bool loading);
    bool isLoading() const { return _loading; }
    bool isBusy() const override { return _loading; }
    // True: as wide as the space it is given; false: as wide as its content.
    void setExpand(bool expand);
    ButtonKind kind() const { return _kind; }

    // The opacity it is heading for (0.4 disabled, 0.88 primary under the pointer, else 1).
    qreal targetOpacity() const;
    qreal opacity() const { return _opacity; }
    // Where the icon or spinner and the label sit, for layout checks.
    QRectF iconRect() const;
    QRectF labelRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void changeEvent(QEvent *event) override;
    void hoverChanged() override { refresh(); }
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void layoutContent(QRectF *icon, QRectF *label) const;

    QString _icon;
    ButtonKind _kind;
    bool _loading = false;
    qreal _opacity = 0.4;
    QVariantAnimation _opacityAnimation;
    Spinner _spinner;
};

} // namespace sepal
