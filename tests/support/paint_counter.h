#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace sepal::test {

// Counts the paint events the widgets it watches receive.
class PaintCounter : public QObject {
public:
    PaintCounter() = default;
    explicit PaintCounter(QWidget *widget) { watch(widget); }

    void watch(QWidget *widget) { widget->installEventFilter(this); }

    int painted = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            ++painted;
        return false;
    }
};

} // namespace sepal::test
