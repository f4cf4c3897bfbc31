#pragma once

#include "ui/shell/theme.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace sepal {

// A square button showing one icon, with a tooltip. It never takes the keyboard focus.
class AppIconButton : public QWidget {
    Q_OBJECT
public:
    AppIconButton(const QString &icon, const QString &tooltip, int size = 30,
                  QWidget *parent = nullptr);

    void setIcon(const QString &icon);
    QString icon() const { return _icon; }
    void setOnTap(std::function<void()> action) { _onTap = std::move(action); }
    // The icon colour; `textMuted` when none is given.
    void setColor(std::optional<QColor> color);
    QColor iconColor() const;
    bool isHovered() const { return _hovered; }

    QSize sizeHint() const override { return {_size, _size}; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString _icon;
    int _size;
    std::function<void()> _onTap;
    std::optional<QColor> _color;
    bool _hovered = false;
    bool _pressed = false;
};

} // namespace sepal
