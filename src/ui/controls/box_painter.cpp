/*
 * Draws the rounded boxes and rings of the controls; both functions pull the path inward by half
 * the pen width, because a pen paints to both sides of its path.
 */
#include "ui/controls/box_painter.h"

#include <QPainter>

namespace sepal {

void paintBox(QPainter &painter, const QRectF &rect, const BoxLook &look) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(look.border ? QPen(*look.border, 1) : QPen(Qt::NoPen));
    painter.setBrush(look.fill ? QBrush(*look.fill) : QBrush(Qt::NoBrush));
    const QRectF shape = look.border ? rect.adjusted(0.5, 0.5, -0.5, -0.5) : rect;
    painter.drawRoundedRect(shape, look.radius, look.radius);
}

void paintRing(QPainter &painter, const QRectF &outline, const QColor &color, qreal radius,
               qreal width) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    // A ring 2 wide runs its path 1 inside the outline, so the ink covers 0 to 2.
    const qreal half = width / 2.0;
    painter.drawRoundedRect(outline.adjusted(half, half, -half, -half), radius, radius);
}

} // namespace sepal
