/*
 * Puts a caller's column in a row inside a scroll area. The row's widget follows the viewport's
 * width, so only height scrolls.
 */
#include "scroll_page.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sepal {

ScrollPage::ScrollPage(QWidget *column, const QMargins &margins, ColumnPlacement placement,
                       Qt::Alignment vertical, QWidget *parent)
    : QScrollArea(parent), _column(column), _layout(new QVBoxLayout(column)) {
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(margins);
    const bool centred = placement == ColumnPlacement::centred;
    if (centred)
        row->addStretch(1);
    // Centred, the column takes 100 of 102 stretch parts; if a maximum width caps it, the equal
    // side stretches share what is left. On the left, the zero stretch takes only width the column
    // cannot use.
    row->addWidget(column, centred ? 100 : 1, vertical);
    row->addStretch(centred ? 1 : 0);
    setWidget(content);
}

void ScrollPage::fill(QWidget *owner) {
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(this);
}

} // namespace sepal
