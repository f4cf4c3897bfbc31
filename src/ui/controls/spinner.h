#pragma once

#include <QColor>
#include <QRectF>
#include <QTimer>

class QPainter;
class QWidget;

namespace sepal {

// Drives a small circular spinner inside a control: repaints `owner` while it runs.
class Spinner {
public:
    explicit Spinner(QWidget *owner);

    void setRunning(bool running);
    void paint(QPainter &painter, const QRectF &box, const QColor &color) const;

private:
    QTimer _timer;
    int _step = 0;
};

} // namespace sepal
