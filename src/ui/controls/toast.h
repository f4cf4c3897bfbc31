#pragma once

#include "ui/controls/design_tokens.h"

#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

namespace sepal {

// A short message floating above the bottom of the screen, one at a time.
class Toast : public QWidget {
    Q_OBJECT
public:
    static constexpr int shownMs = 2000;
    static constexpr int fadeMs = 150;
    static constexpr int bottomMargin = tokens::space24;
    // Room kept free on either side: the toast is as wide as its text up to the window's width
    // less these, and wraps only beyond that.
    static constexpr int sideMargin = tokens::space24;

    Toast(QWidget *host, const QString &message);

    QString message() const { return _message; }
    bool isClosing() const { return _closing; }
    // Time left before it starts to leave, in milliseconds.
    int remainingMs() const { return _life.remainingTime(); }

    // Leaves with its closing animation, then deletes itself.
    void close();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();

    QString _message;
    QTimer _life;
    QVariantAnimation _fade;
    qreal _opacity = 0;
    bool _closing = false;
};

// Replaces a toast still shown with this one, for 2 seconds. Returns at once.
void showToast(QWidget *context, const QString &message);

} // namespace sepal
