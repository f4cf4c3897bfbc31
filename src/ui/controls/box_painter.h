#pragma once

#include "ui/controls/design_tokens.h"

#include <QColor>
#include <QRectF>

#include <optional>

class QPainter;

namespace sepal {

// How a rounded box of the design is drawn: filled, outlined in one pixel, or both.
struct BoxLook {
    std::optional<QColor> fill = std::nullopt;
    std::optional<QColor> border = std::nullopt;
    qreal radius = tokens::boxRadius;
};

// Draws the box over `rect`, anti-aliased. An outline runs half a pixel inside `rect`, so it
// covers whole pixels and stays one crisp pixel wide. Leaves the painter's pen and brush set to
// the box's.
void paintBox(QPainter &painter, const QRectF &rect, const BoxLook &look);

// Draws a ring `width` wide just inside `outline`, rounded by `radius`: the focus ring. Leaves the
// painter's pen and brush set to the ring's.
void paintRing(QPainter &painter, const QRectF &outline, const QColor &color, qreal radius,
               qreal width = tokens::focusRingWidth);

} // namespace sepal
