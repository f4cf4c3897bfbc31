/*
 * Shows entries as a searchable list, with a model that maps rows to positions in the entry list,
 * a delegate that paints the tiles, and a pane that joins them to a search field. New entries and
 * new filters both lead to _refilter(), which works out the visible positions and resets the
 * model. For large lists the search index is also built on a worker, and entries and indexes no
 * longer needed are passed on to be wiped. The pane does not filter by itself: it reports typing,
 * clicks and keys as signals, and its owner acts on the model.
 */
#include "ui/screens/entry_list.h"

#include "ui/controls/app_icon_button.h"
#include "ui/controls/app_text_field.h"
#include "ui/controls/box_painter.h"
#include "ui/controls/design_tokens.h"
#include "ui/controls/entry_avatar.h"
#include "ui/controls/icons.h"
#include "ui/controls/themed_label.h"
#include "ui/shell/platform.h"

#include "core/wipe_later.h"
#include "core/worker.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

#include <numeric>

namespace sepal {

// Model

namespace {

// The index holds lower-cased user names; it is zeroed where the entries are.
void dropIndex(std::shared_ptr<const EntrySearchIndex> index) {
    // Gives up this one reference when the closure runs; while another holder keeps the index, it
    // lives on.
    if (index)
        wipeLater([index = std::move(index)]() mutable { index.reset(); });
}

} // namespace

EntryListModel::~EntryListModel() {
    // After a lock this may be the last copy of the vault's entries, which the controller could
    // not zero while it was shared: zeroed now, off the UI thread.
    wipeEntriesLater(std::move(_entries));
    wipeEntriesLater(std::move(_indexed));
    dropIndex(std::move(_index));
}

// Takes over a new list and decides when it appears. A small list, or any list while no search is
// in force, is shown at once. A large one under a search leaves the old rows standing until the
// worker has made its index, so the UI thread need not build it.
void EntryListModel::setEntries(const QList<Entry> &entries) {
    // Outdates a build still running for an earlier list, even if the new list is too small to
    // start one itself.
    ++_indexTicket;
    // Unfiltered, the list needs no search texts to show; a small one makes them when searched.
    if (entries.size() < indexOnWorkerFrom || _query.isEmpty())
        _replace(entries);
    if (entries.size() >= indexOnWorkerFrom)
        _indexLater(entries);
}

void EntryListModel::_replace(const QList<Entry> &entries) {
    // The exchange puts the new list in place and yields the old one to be wiped. The filter then
    // runs in full, because positions in the old list mean nothing in the new one.
    wipeEntriesLater(std::exchange(_entries, entries));
    _refilter(false);
}

// The index and the list it was made from change together: _currentIndex() judges by the list
// whether the index still fits, and a later build takes the two as a pair.
void EntryListModel::_setIndex(const QList<Entry> &entries,
                               std::shared_ptr<const EntrySearchIndex> index) {
    dropIndex(std::exchange(_index, std::move(index)));
    wipeEntriesLater(std::exchange(_indexed, entries));
}

const EntrySearchIndex &EntryListModel::_currentIndex() {
    // Compares whether the two lists share their storage, not their contents. That costs nothing
    // for a long list, but an equal list with storage of its own counts as different and gets a
    // new index.
    if (!_index || !_indexed.isSharedWith(_entries))
        _setIndex(_entries,
                  _index ? std::make_shared<const EntrySearchIndex>(_entries, _indexed, *_index)
                         : std::make_shared<const EntrySearchIndex>(_entries));
    return *_index;
}

// Builds the index on a worker and installs it on return, unless a later setEntries() or the end
// of the model came first. The list is taken by value, because the coroutine outlives the call
// that started it.
QCoro::Task<> EntryListModel::_indexLater(QList<Entry> entries) {
    // Started with ticket 4, a build is dropped on its return if another setEntries() has raised
    // the counter to 5 meanwhile.
    const quint64 ticket = _indexTicket;
    // The model can be destroyed during the wait, so this is tested before any member is touched
    // afterwards.
    QPointer<EntryListModel> self = this;
    // Captures copies made here, before the wait, so the worker never reads the model's members.
    // It passes its copies on for wiping as soon as the index exists.
    auto make = [entries, indexed = _indexed, last = _index]() mutable {
        auto index = last ? std::make_shared<const EntrySearchIndex>(entries, indexed, *last)
                          : std::make_shared<const EntrySearchIndex>(entries);
        wipeEntriesLater(std::move(entries));
        wipeEntriesLater(std::move(indexed));
        dropIndex(std::move(last));
        return index;
    };
    std::shared_ptr<const EntrySearchIndex> index;
    try {
        index = co_await runOnWorker(std::move(make));
    } catch (const std::exception &) {
    }
    if (self && ticket == _indexTicket && index) {
        _setIndex(entries, std::move(index));
        // A list that setEntries() held back because of a search is put in place now, with its
        // index ready. If it is in place already, only a search in force calls for another pass.
        if (!_entries.isSharedWith(entries))
            _replace(entries);
        else if (!_query.isEmpty())
            _refilter(false);
    }
    // An installed index was moved out above, which leaves this pointer null and the call without
    // effect; an unused one is let go here.
    dropIndex(std::move(index));
    wipeEntriesLater(std::move(entries));
}

void EntryListModel::setFilter(bool favoritesOnly, const QString &search) {
    const QString query = searchQuery(search);
    if (favoritesOnly == _favoritesOnly && query == _query)
        return;
    // A longer query keeps a subset of what the shorter one kept: only those need a look.
    const bool narrowing = favoritesOnly == _favoritesOnly && query.contains(_query);
    _favoritesOnly = favoritesOnly;
    _query = query;
    _refilter(narrowing);
}

// Works out which positions are shown, in two steps: the search picks them, then the favorites
// filter thins them out. `narrowing` allows the search to look only at the positions already
// visible, and is right only while the entries are unchanged.
void EntryListModel::_refilter(bool narrowing) {
    if (_query.isEmpty() && !_favoritesOnly) {
        beginResetModel();
        // Without a filter no positions are kept; the flag stands for the whole list, which spares
        // an array as long as the vault.
        _visible = {};
        _showsAll = true;
        endResetModel();
        return;
    }
    QList<qsizetype> kept;
    if (_query.contains(QChar(u'\0'))) {
        // Beyond what the index can tell; never typed in practice.
        for (qsizetype index = 0; index < _entries.size(); ++index)
            if (EntrySearchText::of(_entries[index]).matches(_query))
                kept.append(index);
    } else if (!_query.isEmpty()) {
        // A search typed before the worker has made the texts makes them here.
        const EntrySearchIndex &index = _currentIndex();
        // While everything is shown _visible is empty, and narrowing from it would find nothing,
        // so the whole index is searched then.
        kept = narrowing && !_showsAll ? index.matching(_query, _visible) : index.matching(_query);
    } else {
        // Favorites without a search start from every position: 0, 1, 2, 3 for four entries.
        kept.resize(_entries.size());
        std::iota(kept.begin(), kept.end(), 0);
    }
    if (_favoritesOnly)
        kept.removeIf([this](qsizetype index) { return !_entries[index].favorite; });
    // The new positions are complete before the reset begins, so the old rows stay valid up to the
    // swap.
    beginResetModel();
    _visible = std::move(kept);
    _showsAll = false;
    endResetModel();
}

// Repaints just the row that loses the marker and the one that gains it, without a reset. Either
// can be -1, when there is no such entry or the filter hides it.
void EntryListModel::setDisplayedId(const std::optional<QString> &id) {
    if (id == _displayedId)
        return;
    const int before = _displayedId ? rowOf(*_displayedId) : -1;
    _displayedId = id;
    const int after = id ? rowOf(*id) : -1;
    for (const int row : {before, after})
        if (row >= 0)
            emit dataChanged(index(row), index(row));
}

int EntryListModel::rowCount(const QModelIndex &parent) const {
    // A flat list: rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : int(_shownCount());
}

QModelIndex EntryListModel::index(int row, int column, const QModelIndex &parent) const {
    return !parent.isValid() && column == 0 && row >= 0 && row < _shownCount()
               ? createIndex(row, column)
               : QModelIndex();
}

QVariant EntryListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= _shownCount())
        return {};
    if (role == Qt::DisplayRole)
        return entryAt(index.row()).title;
    if (role == Qt::AccessibleTextRole) {
        const Entry &entry = entryAt(index.row());
        return entry.username.isEmpty() ? entry.title
                                        : entry.title + QStringLiteral(", ") + entry.username;
    }
    return {};
}

// Searches the shown rows one by one, so an entry that the filter hides gives -1 just like an
// unknown id.
int EntryListModel::rowOf(const QString &id) const {
    for (qsizetype row = 0; row < _shownCount(); ++row)
        if (_entries[_positionOf(row)].id == id)
            return int(row);
    return -1;
}

// Tile

namespace {
constexpr int sideInset = tokens::space8;
constexpr qreal selectedMarkerWidth = 3;
constexpr int avatarSize = 32;
constexpr int starSize = 12;
} // namespace

// The user name, or the domain of the address when there is none. The result can be empty, which
// paint() allows for.
QString EntryTileDelegate::subtitleOf(const Entry &entry) {
    return entry.username.isEmpty() ? Entry::domainOf(entry.url) : entry.username;
}

QSize EntryTileDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const {
    // The same height for each row, which the view's uniform item sizes depend on.
    return {option.rect.width(), tileHeight};
}

// Lays the tile out from both ends: the avatar takes the left, the star and the tag take their
// room from the right, and the texts get what remains between them.
void EntryTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const {
    // The cast is unchecked, so the view must use an EntryListModel directly; a proxy model in
    // between would break this.
    const auto *model = static_cast<const EntryListModel *>(index.model());
    const Entry &entry = model->entryAt(index.row());
    const AppColors colors = AppColors::of(option.widget);
    const qreal ratio = option.widget ? option.widget->devicePixelRatioF() : 1.0;
    // The view uses one painter for many tiles, so font, pen and hints are restored at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const QRectF tile = QRectF(option.rect).adjusted(sideInset, 1, -sideInset, -1);
    const bool selected = model->displayedId() == entry.id;
    if (selected || (option.state & QStyle::State_MouseOver)) {
        paintBox(*painter, tile,
                 {.fill = selected ? colors.surface : withOpacity(colors.surface, 0.6),
                  .radius = tokens::controlRadius});
    }
    // The displayed tile carries a marker in `accent` at its left edge, so it never reads as
    // merely hovered.
    if (selected) {
        paintBox(*painter,
                 QRectF(tile.left() + tokens::space2, tile.top() + tokens::space10,
                        selectedMarkerWidth, tile.height() - 2 * tokens::space10),
                 {.fill = colors.accent, .radius = selectedMarkerWidth / 2});
    }

    const QRectF avatar(tile.left() + tokens::space8, tile.center().y() - avatarSize / 2.0,
                        avatarSize, avatarSize);
    painter->setFont(avatarFont(avatarSize));
    paintAvatar(*painter, avatar, entry.title, selected ? colors.background : colors.surface,
                colors);

    // The right edge still free. Each mark drawn moves it left by its own width and a gap, so a
    // tile without marks gives that room to the texts.
    qreal right = tile.right() - tokens::space10;
    if (entry.favorite) {
        const QPointF at(right - starSize, tile.center().y() - starSize / 2.0);
        painter->drawPixmap(
            at, iconPixmap(QStringLiteral("star-filled"), colors.warning, starSize, ratio));
        right -= starSize + tokens::space8;
    }
    if (!entry.totp.isEmpty()) {
        // A small outlined "2FA" tag: the entry keeps a two-factor secret.
        const QFont markFont = uiFont(tokens::textTiny, QFont::DemiBold);
        const QString mark = QStringLiteral("2FA");
        const qreal width = QFontMetricsF(markFont).horizontalAdvance(mark) + 2 * tokens::space4;
        const QRectF tag(right - width, tile.center().y() - 8, width, 16);
        paintBox(*painter, tag, {.border = colors.border, .radius = tokens::tagRadius});
        painter->setPen(colors.textMuted);
        painter->setFont(markFont);
        painter->drawText(tag, Qt::AlignCenter, mark);
        right -= width + tokens::space8;
    }
    const qreal left = avatar.right() + tokens::space10;
    const int width = int(right - left);
    const QString subtitle = subtitleOf(entry);
    const QFont titleFont = uiFont(tokens::textBody, QFont::Medium);
    const QFont subtitleFont = uiFont(tokens::textSmall);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics subtitleMetrics(subtitleFont);
    // Title and subtitle are centred as one block; without a subtitle the title alone sits in the
    // middle.
    const int lines = titleMetrics.height() + (subtitle.isEmpty() ? 0 : subtitleMetrics.height());
    qreal y = tile.center().y() - lines / 2.0;
    painter->setFont(titleFont);
    painter->setPen(colors.text);
    painter->drawText(QRectF(left, y, width, titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(entry.title, Qt::ElideRight, width));
    if (!subtitle.isEmpty()) {
        y += titleMetrics.height();
        painter->setFont(subtitleFont);
        painter->setPen(colors.textMuted);
        painter->drawText(QRectF(left, y, width, subtitleMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          subtitleMetrics.elidedText(subtitle, Qt::ElideRight, width));
    }
    painter->restore();
}

// Pane

EntryListPane::EntryListPane(QWidget *parent)
    : QWidget(parent), _model(new EntryListModel(this)), _view(new QListView(this)) {
    setFixedWidth(paneWidth);
    // A click on a tile or the pane's background leaves the keyboard in the search field.
    setFocusPolicy(Qt::ClickFocus);
    setAccessibleName(QStringLiteral("Daftar entri"));

    TextFieldOptions options;
    options.hint = QStringLiteral("Cari  ") + shortcutLabel(QStringLiteral("⌘F"));
    options.prefixIcon = QStringLiteral("search");
    _search = new AppTextField(options, this);
    _search->setObjectName(QStringLiteral("search"));
    _search->editor()->installEventFilter(this);
    // Focus given to the pane, by a click or from code, goes on to the search field.
    setFocusProxy(_search);
    // textChanged also reports changes made by code, which textEdited would not, so a cleared
    // search is announced like a typed one.
    connect(_search->lineEdit(), &QLineEdit::textChanged, this, &EntryListPane::searchChanged);

    _addButton = new AppIconButton(
        QStringLiteral("plus"),
        QStringLiteral("Entri baru  ") + shortcutLabel(QStringLiteral("⌘N")), 30, this);
    QObject::connect(_addButton, &QAbstractButton::clicked, _addButton,
                     [this] { emit addRequested(); });
    _importButton = new AppIconButton(
        QStringLiteral("download"),
        QStringLiteral("Impor dari Chrome  ") + shortcutLabel(QStringLiteral("⌘⇧I")), 30, this);
    QObject::connect(_importButton, &QAbstractButton::clicked, _importButton,
                     [this] { emit importRequested(); });

    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(tokens::space12, tokens::space12, tokens::space12,
                                  tokens::space8);
    searchRow->setSpacing(tokens::space4);
    searchRow->addWidget(_search, 1);
    searchRow->addSpacing(tokens::space2);
    searchRow->addWidget(_addButton);
    searchRow->addWidget(_importButton);

    _view->setModel(_model);
    _view->setAccessibleName(QStringLiteral("Entri"));
    _view->setItemDelegate(new EntryTileDelegate(_view));
    _view->setUniformItemSizes(true);
    // Rows are laid out in portions between events, so a long list does not block the window. Rows
    // past the first portion may have no place yet, which is why _layOutAll() exists.
    _view->setLayoutMode(QListView::Batched);
    _view->setBatchSize(rowsPerLayoutTurn);
    _view->setFrameShape(QFrame::NoFrame);
    _view->setFocusPolicy(Qt::NoFocus);
    // The displayed tile is marked by the delegate from the model's displayedId(), not through a
    // selection.
    _view->setSelectionMode(QAbstractItemView::NoSelection);
    _view->setMouseTracking(true);
    _view->viewport()->setAttribute(Qt::WA_Hover);
    _view->viewport()->setAutoFillBackground(false);
    _view->setAutoFillBackground(false);
    _view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _view->viewport()->setCursor(Qt::PointingHandCursor);
    connect(_view, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit entryClicked(_model->entryAt(index.row()).id);
    });

    _empty = new ThemedLabel(QString(), &AppColors::textMuted, tokens::textBody, this);
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setWordWrap(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(searchRow);
    column->addWidget(_view, 1);
    column->addWidget(_empty, 1);
    refresh();
}

QString EntryListPane::searchText() const {
    return _search->text();
}

void EntryListPane::clearSearch() {
    _search->clear();
}

// Asks for visibility relative to the pane, so the answer also holds while the window itself is
// not shown.
QString EntryListPane::emptyText() const {
    return _empty->isVisibleTo(this) ? _empty->text() : QString();
}

void EntryListPane::setEntries(const QList<Entry> &entries) {
    // Read first, because the model reset below can move the scroll bar.
    const int scrolled = _view->verticalScrollBar()->value();
    _model->setEntries(entries);
    refresh();
    // At the top there is no position to restore, and the full layout is spared.
    if (scrolled == 0)
        return;
    // Laid out now, so the old position is in range: an edit does not jump the list to the top.
    _layOutAll();
    _view->verticalScrollBar()->setValue(scrolled);
}

// Swaps between the list and the message in its place. The model does not trigger this, so whoever
// changes its filter must call it afterwards.
void EntryListPane::refresh() {
    const bool none = _model->rowCount() == 0;
    _empty->setText(_model->vaultIsEmpty() ? QStringLiteral("Vault masih kosong")
                                           : QStringLiteral("Tidak ada hasil"));
    _view->setVisible(!none);
    _empty->setVisible(none);
}

void EntryListPane::scrollToRow(int row) {
    if (row < 0)
        return;
    // Rows of the first portion need no full layout; a later one may not have a place to scroll to
    // yet.
    if (row >= rowsPerLayoutTurn)
        _layOutAll();
    _view->scrollTo(_model->index(row));
}

// In single-pass mode doItemsLayout() places all rows before it returns; later layouts go back to
// portions. The cost grows with the list, so callers avoid it where they can.
void EntryListPane::_layOutAll() {
    _view->setLayoutMode(QListView::SinglePass);
    _view->doItemsLayout();
    _view->setLayoutMode(QListView::Batched);
}

// Lets the search field steer the list. Returning true keeps a key from the editor, false lets it
// through.
bool EntryListPane::eventFilter(QObject *watched, QEvent *event) {
    if (watched != _search->editor() || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Keys of the number pad carry a modifier of their own and are accepted; with Shift, Ctrl or
    // the like the key goes to the editor.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        emit moveRequested(key->key() == Qt::Key_Down ? 1 : -1);
        // Comes after the signal, so a directly connected receiver has already changed the
        // displayed entry.
        _announceDisplayed();
        return true;
    case Qt::Key_Escape:
        // With nothing to clear, Escape is passed on, for others to act on.
        if (_search->text().isEmpty())
            return false;
        _search->clear();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit copyRequested();
        _search->focusEditor();
        return true;
    default:
        return false;
    }
}

void EntryListPane::_announceDisplayed() {
    const int row = _model->displayedId() ? _model->rowOf(*_model->displayedId()) : -1;
    if (row < 0)
        return;
    // The keyboard stays in the search field; the view's current index is what it tells assistive
    // technology of, with a focus event on the tile, as it changes.
    _view->selectionModel()->setCurrentIndex(_model->index(row), QItemSelectionModel::NoUpdate);
}

void EntryListPane::paintEvent(QPaintEvent *) {
    // The view and its viewport do not fill their own background, so this colour shows behind the
    // tiles.
    QPainter(this).fillRect(rect(), AppColors::of(this).background);
}

} // namespace sepal
