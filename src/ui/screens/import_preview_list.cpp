/*
 * Shows a list of entries as read-only rows inside a painted border, scrolling once they outgrow a
 * fixed maximum height. The widget moves the entries into a model that it owns as parent; the view
 * then asks the delegate to paint the rows on show, and the delegate fetches title and username
 * from the model by role. The height is worked out once, in the constructor, from the row count,
 * which holds because the model has no way to change its entries afterwards.
 */
#include "ui/screens/import_preview_list.h"

#include "ui/controls/box_painter.h"

#include "ui/shell/theme.h"

#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace sepal {

namespace {

constexpr int sidePadding = tokens::space12;
constexpr int columnGap = tokens::space10;

// Title in the text colour and, beside it, the username in muted type; each cut with an
// ellipsis, the title taking at most two thirds of the row.
class PreviewRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        const AppColors colors = AppColors::of(option.widget);
        const QRect row = option.rect.adjusted(sidePadding, 0, -sidePadding, 0);
        const QFont titleFont = uiFont(tokens::textBody, QFont::Medium);
        const QFont userFont = uiFont(tokens::textSmall);
        const QString title = index.data(Qt::DisplayRole).toString();
        const QString username = index.data(ImportPreviewModel::usernameRole).toString();

        const QFontMetrics titleMetrics(titleFont);
        // Without a username the title may use the whole row. With one, a row 300 wide gives the
        // title at most 200, so the username keeps some space however long the title is.
        const int titleRoom = username.isEmpty() ? row.width() : row.width() * 2 / 3;
        const QString shownTitle = titleMetrics.elidedText(title, Qt::ElideRight, titleRoom);
        const int titleWidth = titleMetrics.horizontalAdvance(shownTitle);
        painter->save();
        painter->setFont(titleFont);
        painter->setPen(colors.text);
        painter->drawText(QRect(row.left(), row.top(), titleWidth + 1, row.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, shownTitle);
        if (!username.isEmpty()) {
            // Starts after the title's drawn width, not at the two-thirds mark, so a short title
            // leaves its unused room to the username and usernames do not line up in a column.
            const QRect rest(row.left() + titleWidth + columnGap, row.top(),
                             row.width() - titleWidth - columnGap, row.height());
            painter->setFont(userFont);
            painter->setPen(colors.textMuted);
            painter->drawText(
                rest, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(userFont).elidedText(username, Qt::ElideRight, rest.width()));
        }
        painter->restore();
    }

    // The width is left at 0 because paint() works from the rectangle the view hands it; only the
    // height counts, and it must match the one used for the list's fixed height.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
        return {0, ImportPreviewList::rowHeight};
    }
};

} // namespace

ImportPreviewModel::ImportPreviewModel(QList<Entry> entries, QObject *parent)
    : QAbstractListModel(parent), _entries(std::move(entries)) {}

int ImportPreviewModel::rowCount(const QModelIndex &parent) const {
    // A flat list: rows have no children, so a valid parent reports none.
    return parent.isValid() ? 0 : int(_entries.size());
}

QVariant ImportPreviewModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= _entries.size())
        return {};
    const Entry &entry = _entries[index.row()];
    if (role == Qt::DisplayRole)
        return entry.title;
    if (role == usernameRole)
        return entry.username;
    return {};
}

ImportPreviewList::ImportPreviewList(QList<Entry> entries, QWidget *parent)
    : QWidget(parent), _view(new QListView(this)) {
    auto *model = new ImportPreviewModel(std::move(entries), this);
    _view->setObjectName(QStringLiteral("previewList"));
    _view->setAccessibleName(QStringLiteral("Login baru"));
    _view->setModel(model);
    _view->setItemDelegate(new PreviewRowDelegate(_view));
    _view->setFrameShape(QFrame::NoFrame);
    _view->setSelectionMode(QAbstractItemView::NoSelection);
    _view->setFocusPolicy(Qt::NoFocus);
    _view->setUniformItemSizes(true);
    _view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Neither the viewport nor the view fills its background, so what this widget paints stays
    // visible behind the rows.
    _view->viewport()->setAutoFillBackground(false);
    _view->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(tokens::hairline, tokens::space4, tokens::hairline, tokens::space4);
    layout->addWidget(_view);
    // Seven rows need 210 before margins, so they are capped at 200 and scroll; an empty list
    // shrinks to its margins.
    const int content = model->rowCount() * rowHeight + 2 * tokens::space4 + 2 * tokens::hairline;
    setFixedHeight(qMin(maxHeight, content));
}

void ImportPreviewList::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintBox(painter, rect(), {.border = AppColors::of(this).border});
}

} // namespace sepal
