#pragma once

#include "ui/controls/tap_button.h"
#include "ui/shell/theme.h"

#include <optional>

namespace sepal {

// A square button showing one icon; its tooltip is also its name for assistive technology.
// `clicked` reports a click, the Space or Enter key.
class AppIconButton : public TapButton {
    Q_OBJECT
public:
    AppIconButton(const QString &icon, const QString &tooltip, int size = 30,
                  QWidget *parent = nullptr);

    void setIcon(const QString &icon);
    QString icon() const { return _icon; }
    // The icon colour; `textMuted` when none is given.
    void setColor(std::optional<QColor> color);
    QColor iconColor() const;

    QSize sizeHint() const override { return {_size, _size}; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString _icon;
    int _size;
    std::optional<QColor> _color;
};

} // namespace sepal
