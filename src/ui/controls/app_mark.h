#pragma once

#include "ui/controls/tap_button.h"

#include <QWidget>

namespace sepal {

// sepal's mark ("assets/app_mark.png") at its full size, decoded once and kept for every later
// use: the lock screens, the window icon and the About dialog draw from the same image.
QPixmap appMarkPixmap();

// sepal's mark as a square of `size`.
class AppMark : public QWidget {
    Q_OBJECT
public:
    explicit AppMark(int size, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// "PASSWORD MANAGER", widely spaced, in `textFaint`.
class ProductTagline : public QWidget {
    Q_OBJECT
public:
    static const QString text;

    explicit ProductTagline(int size, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// "by " and the maker's name "Lumewright" in the maker's serif face. A plain text unless it is
// made a link.
class DeveloperMark : public TapButton {
    Q_OBJECT
public:
    static const QString maker;

    explicit DeveloperMark(int size, QWidget *parent = nullptr);
    QSize sizeHint() const override;

    // Makes the mark a link (the sidebar's opens the About dialog): hand pointer, tooltip, Tab
    // reaches it and `clicked` reports it.
    void makeLink(const QString &tooltip);
    bool isLink() const { return _link; }
    QAccessible::Role accessibleRole() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont _byFont;
    QFont _makerFont;
    bool _link = false;
};

} // namespace sepal
