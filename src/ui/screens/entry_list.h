#pragma once

#include "core/entry.h"
#include "core/entry_search.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QStyledItemDelegate>
#include <QWidget>

#include <memory>
#include <optional>

class QListView;

namespace sepal {

class AppIconButton;
class AppTextField;
class ThemedLabel;

// The entries the list shows: the vault's entries in the controller's order, kept when they are
// favourites (if asked) and when the lower-cased title, username or website holds the query.
class EntryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // From this many entries on, the search texts are made on a worker: lowering every text of a
    // large vault takes longer than a frame.
    static constexpr qsizetype indexOnWorkerFrom = 2000;

    using QAbstractListModel::QAbstractListModel;
    ~EntryListModel() override;

    // The whole vault; filtered again with the current filter. In a large vault the new list
    // shows at once while nothing is searched, else once its search texts are made.
    void setEntries(const QList<Entry> &entries);
    bool holds(const QList<Entry> &entries) const { return _entries.isSharedWith(entries); }
    void setFilter(bool favoritesOnly, const QString &search);
    // The tile drawn selected.
    void setDisplayedId(const std::optional<QString> &id);
    std::optional<QString> displayedId() const { return _displayedId; }

    int rowCount(const QModelIndex &parent = {}) const override;
    // The list asks for every row's index on each layout: without the base class's checks, which
    // cost a large vault a millisecond.
    QModelIndex index(int row, int column = 0, const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const Entry &entryAt(int row) const { return _entries[_positionOf(row)]; }
    // The row of the visible entry with this id, or -1.
    int rowOf(const QString &id) const;
    bool vaultIsEmpty() const { return _entries.isEmpty(); }

private:
    void _replace(const QList<Entry> &entries);
    QCoro::Task<> _indexLater(QList<Entry> entries);
    void _setIndex(const QList<Entry> &entries, std::shared_ptr<const EntrySearchIndex> index);
    // The search texts of _entries, made here from the last ones if the worker has not yet.
    const EntrySearchIndex &_currentIndex();
    void _refilter(bool narrowing);
    qsizetype _shownCount() const { return _showsAll ? _entries.size() : _visible.size(); }
    qsizetype _positionOf(qsizetype row) const { return _showsAll ? row : _visible[row]; }

    QList<Entry> _entries;
    // The search texts last made, and the entries they were made of: those of _entries or of an
    // earlier list, from which the next are made by lowering only what changed.
    std::shared_ptr<const EntrySearchIndex> _index;
    QList<Entry> _indexed;
    quint64 _indexTicket = 0;
    // The positions of the entries shown, unless all are: then a large vault's list needs none.
    QList<qsizetype> _visible;
    bool _showsAll = true;
    bool _favoritesOnly = false;
    QString _query;
    std::optional<QString> _displayedId;
};

// Paints one entry as a tile: avatar, title, username or domain, and a star for a favourite.
class EntryTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int tileHeight = 52;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The second line of a tile: the username, else the website's domain.
    static QString subtitleOf(const Entry &entry);
};

// The middle column: the search row, the list of tiles, or a centred text when nothing shows.
// Clicks anywhere in it keep the keyboard in the search field.
class EntryListPane : public QWidget {
    Q_OBJECT
public:
    static constexpr int paneWidth = 300;
    // Laying out every row of a large vault takes longer than a frame: the list lays out this
    // many rows per turn of the event loop, from the top.
    static constexpr int rowsPerLayoutTurn = 2000;

    explicit EntryListPane(QWidget *parent = nullptr);

    EntryListModel *model() const { return _model; }
    AppTextField *searchField() const { return _search; }
    QString searchText() const;
    void clearSearch();
    QListView *view() const { return _view; }
    // The centred text shown instead of an empty list; empty while the list shows.
    QString emptyText() const;

    // The vault's entries after a change, keeping the list's scroll position.
    void setEntries(const QList<Entry> &entries);
    // Shows the list or the empty text after the model changed.
    void refresh();
    void scrollToRow(int row);

signals:
    void searchChanged(const QString &text);
    void entryClicked(const QString &id);
    void addRequested();
    void importRequested();
    void moveRequested(int step);
    void copyRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Tells assistive technology of the displayed tile after the arrows moved to it.
    void _announceDisplayed();
    // Every row at once, for a position further down than the first turn lays out.
    void _layOutAll();

    EntryListModel *_model;
    AppTextField *_search;
    AppIconButton *_addButton;
    AppIconButton *_importButton;
    QListView *_view;
    ThemedLabel *_empty;
};

} // namespace sepal
