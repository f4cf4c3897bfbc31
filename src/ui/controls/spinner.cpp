/*
 * A repeating timer advances a step and asks the owner to repaint; the owner's painting then calls
 * paint(), which draws a faint ring and an arc turned by that step.
 */
#include "ui/controls/spinner.h"

#include <QPainter>
#include <QWidget>

namespace sepal {

namespace {
constexpr int frameMs = 16;
constexpr int stepsPerTurn = 60;
} // namespace

Spinner::Spinner(QWidget *owner) {
    _timer.setInterval(frameMs);
    QObject::connect(&_timer, &QTimer::timeout, owner, [this, owner] {
        _step = (_step + 1) % stepsPerTurn;
        owner->update();
    });
}

void Spinner::setRunning(bool running) {
    if (running && !_timer.isActive())
        _timer.start();
    else if (!running)
        _timer.stop();
}

void Spinner::paint(QPainter &painter, const QRectF &box, const QColor &color) const {
    const qreal width = qMax(1.5, box.width() / 8);
    // A stroke is centred on its path, so half its width would fall outside the box without this
    // inset.
    const QRectF ring = box.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor track = color;
    track.setAlphaF(color.alphaF() * 0.25);
    painter.setPen(QPen(track, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring);
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    // Angles are sixteenths of a degree, anticlockwise from three o'clock: step 15 gives -1440, a
    // quarter turn clockwise.
    const int start = -_step * 360 * 16 / stepsPerTurn;
    painter.drawArc(ring, start + 90 * 16, -100 * 16);
    painter.restore();
}

} // namespace sepal
