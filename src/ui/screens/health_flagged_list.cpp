/*
 * Lists the vault entries that have health issues, the ones with the most issues first, and
 * reports the id of the one clicked. `flaggedRows` joins the entries with the report into plain
 * rows, FlaggedModel holds them, and FlaggedDelegate paints each with an avatar, its texts and a
 * pill per issue. The list is always as high as all its rows together and leaves scrolling to the
 * view around it, so its height and the delegate's row height have to agree.
 */
#include "ui/screens/health_flagged_list.h"

#include "ui/controls/box_painter.h"
#include "ui/controls/design_tokens.h"
#include "ui/controls/entry_avatar.h"
#include "ui/controls/icons.h"

#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace sepal::health_view_detail {

namespace {

constexpr int avatarSize = 32;
constexpr int padding = tokens::space12;
constexpr int chevronSize = 16;
constexpr int pillGap = tokens::space6;

// Counted without building a list: the sort of a large vault calls this often.
int issueCount(const IssueSet &issues) {
    int count = 0;
    // The kinds are listed by hand: one missing here would still get its pill but would not count
    // in the sort.
    for (const Issue issue : {Issue::weak, Issue::reused, Issue::old, Issue::breached})
        count += issues.contains(issue) ? 1 : 0;
    return count;
}

QFont titleFont() {
    return uiFont(tokens::textBody, QFont::Medium);
}
QFont usernameFont() {
    return uiFont(tokens::textSmall);
}

} // namespace

// Entries without issues are left out. The sort is stable, so entries with equally many issues
// keep the order of `entries`: A with one issue, B with two and C with two become B, C, A.
QList<FlaggedRow> flaggedRows(const QList<Entry> &entries, const HealthReport &report) {
    QList<FlaggedRow> rows;
    rows.reserve(report.issues().size());
    for (const Entry &entry : entries) {
        const IssueSet issues = report.issuesOf(entry.id);
        if (!issues.isEmpty())
            rows.append({entry.id, entry.title, entry.username, issues});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const FlaggedRow &a, const FlaggedRow &b) {
        return issueCount(a.issues) > issueCount(b.issues);
    });
    return rows;
}

// Returns which colour to use, not the colour itself; `paint` looks it up in the colours of the
// moment, so a pill follows a change of theme.
QColor AppColors::*issueRole(Issue issue) {
    return issue == Issue::old ? &AppColors::warning : &AppColors::danger;
}

// The swap stands between the two reset calls so that the view drops its old indexes and reads the
// new rows afresh.
void FlaggedModel::setRows(QList<FlaggedRow> rows) {
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
}

// Rows have no children, so any valid parent has none; only the invisible root holds the list.
int FlaggedModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant FlaggedModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const FlaggedRow &row = _rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case entryIdRole:
        return row.id;
    case usernameRole:
        return row.username;
    // Offers the issues as readable texts. The delegate does not use this role, as it needs the
    // issues themselves to choose the colours.
    case issueLabelsRole: {
        QStringList labels;
        for (const Issue issue : row.issues.toList())
            labels.append(issueLabel(issue));
        return labels;
    }
    default:
        return {};
    }
}

QSize FlaggedDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const {
    // The same height `setRows` multiplies by. A different one here would cut off the last rows or
    // leave a gap below them.
    return {option.rect.width(), rowHeight};
}

void FlaggedDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const {
    const AppColors colors = AppColors::of(option.widget);
    // The view paints its rows with one painter, so the font, pen and hints set here are put back
    // at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Taking a little off the top and bottom keeps the hover backgrounds of neighbouring rows
    // apart.
    const QRectF row = QRectF(option.rect).adjusted(0, tokens::space2, 0, -tokens::space2);
    if (option.state & QStyle::State_MouseOver) {
        paintBox(*painter, row, {.fill = colors.surface, .radius = tokens::controlRadius});
    }

    const QString title = index.data(Qt::DisplayRole).toString();
    const QString username = index.data(usernameRole).toString();
    const qreal middle = row.center().y();
    painter->setFont(avatarFont(avatarSize));
    paintAvatar(*painter,
                QRectF(row.left() + padding, middle - avatarSize / 2.0, avatarSize, avatarSize),
                title, colors.surface, colors);

    // From the right edge: the chevron, then the pills in reverse so they read in order.
    qreal right = row.right() - padding;
    const qreal dpr = option.widget ? option.widget->devicePixelRatioF() : 1.0;
    painter->drawPixmap(
        QPointF(right - chevronSize, middle - chevronSize / 2.0),
        iconPixmap(QStringLiteral("chevron-right"), colors.textFaint, chevronSize, dpr));
    right -= chevronSize + padding;
    painter->setFont(pillFont());
    const QFontMetrics pillMetrics(pillFont());
    // The cast is unchecked: the index must come straight from a FlaggedModel. A proxy model
    // between it and the view would break this line.
    const QList<Issue> issues =
        static_cast<const FlaggedModel *>(index.model())->rowAt(index.row()).issues.toList();
    for (auto it = issues.crbegin(); it != issues.crend(); ++it) {
        const QString label = issueLabel(*it);
        const QSizeF size = pillSize(pillMetrics, label);
        const QRectF box(right - size.width(), middle - size.height() / 2, size.width(),
                         size.height());
        paintPill(*painter, box, label, colors.*issueRole(*it));
        // `right` is the edge the next item must end at. Each pill moves it left by its own width
        // and a gap, so after the loop it marks where the texts have to stop.
        right = box.left() - pillGap;
    }

    const qreal textLeft = row.left() + padding + avatarSize + padding;
    // Wide pills in a narrow row can leave less than nothing for the texts; the width then stops
    // at 0 and the texts are elided.
    const qreal textWidth = qMax(0.0, right - padding - textLeft);
    const QFontMetricsF titleMetrics(titleFont());
    const QFontMetricsF userMetrics(usernameFont());
    const qreal gap = tokens::space2;
    // The height of both lines together, centred as one block on the row. Without a username the
    // block is the title alone, which then sits in the middle.
    const qreal block =
        titleMetrics.height() + (username.isEmpty() ? 0 : gap + userMetrics.height());
    qreal top = middle - block / 2;
    painter->setPen(colors.text);
    painter->setFont(titleFont());
    painter->drawText(QRectF(textLeft, top, textWidth, titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(title, Qt::ElideRight, textWidth));
    if (!username.isEmpty()) {
        top += titleMetrics.height() + gap;
        painter->setPen(colors.textMuted);
        painter->setFont(usernameFont());
        painter->drawText(QRectF(textLeft, top, textWidth, userMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          userMetrics.elidedText(username, Qt::ElideRight, textWidth));
    }
    painter->restore();
}

FlaggedList::FlaggedList(QWidget *parent) : QListView(parent), _delegate(this) {
    setModel(&_model);
    setAccessibleName(QStringLiteral("Perlu diperbaiki"));
    setItemDelegate(&_delegate);
    // All rows are equally high, so the view can ask for one size and need not measure each row.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(0);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::PointingHandCursor);
    // Passes on the entry's id, not its row number, which means something else once the rows are
    // replaced.
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (_onOpen)
            _onOpen(index.data(entryIdRole).toString());
    });
}

void FlaggedList::setRows(QList<FlaggedRow> rows) {
    // The size is read before the rows are moved into the model, after which `rows` can no longer
    // be relied on. No rows give a height of 0, so an empty list takes no room.
    setFixedHeight(int(rows.size()) * FlaggedDelegate::rowHeight);
    _model.setRows(std::move(rows));
}

void FlaggedList::wheelEvent(QWheelEvent *event) {
    // The list never scrolls by itself; the view around it does.
    event->ignore();
}

} // namespace sepal::health_view_detail
