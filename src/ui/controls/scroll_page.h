#pragma once

#include <QMargins>
#include <QScrollArea>

class QVBoxLayout;

namespace sepal {

enum class ColumnPlacement { centred, left };

// A page that scrolls vertically and holds one column of controls. The page itself is no Tab
// stop, and a click on its background leaves the keyboard focus where it was.
class ScrollPage : public QScrollArea {
public:
    // `column` becomes the page's column; it gets a layout without margins or spacing.
    ScrollPage(QWidget *column, const QMargins &margins, ColumnPlacement placement,
               Qt::Alignment vertical, QWidget *parent);

    QWidget *columnWidget() const { return _column; }
    QVBoxLayout *column() const { return _layout; }

    // Fills `owner` with this page, edge to edge.
    void fill(QWidget *owner);

private:
    QWidget *_column;
    QVBoxLayout *_layout;
};

} // namespace sepal
