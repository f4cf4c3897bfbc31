#pragma once

#include <QWidget>

#include <functional>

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

// "by " and the maker's name "Lumewright" in the maker's serif face.
class DeveloperMark : public QWidget {
    Q_OBJECT
public:
    static const QString maker;

    explicit DeveloperMark(int size, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QString text() const { return QStringLiteral("by ") + maker; }

    // Makes the mark a link (the sidebar's opens the About dialog): hand pointer and tooltip.
    void setOnTap(std::function<void()> action, const QString &tooltip);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QFont _byFont;
    QFont _makerFont;
    std::function<void()> _onTap;
};

} // namespace sepal
