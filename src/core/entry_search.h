#pragma once

#include "entry.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace sepal {

// The home screen's search, shared with the terminal front end: an entry matches when its
// lower-cased title, username or website holds the query. Notes are never searched.
struct EntrySearchText {
    QString title;
    QString username;
    QString url;

    static EntrySearchText of(const Entry &entry);
    // `query` as searchQuery gives it; the empty query matches every entry.
    bool matches(const QString &query) const;
};

// The lower-cased texts of a whole list, made once and kept with it, so that a keystroke in a
// large vault only scans. They lie in two blocks, each entry's fields ended by a zero: a query
// without U+0000 never matches across two fields or two entries. Entries whose lowered texts are
// all Latin-1, as most are, take one byte a character; the others are kept in UTF-16.
class EntrySearchIndex {
public:
    EntrySearchIndex() = default;
    explicit EntrySearchIndex(const QList<Entry> &entries);
    // The same, taking the texts of entries unchanged since `previous` was made of
    // `previousEntries`: after an edit only the changed entry is lowered again.
    EntrySearchIndex(const QList<Entry> &entries, const QList<Entry> &previousEntries,
                     const EntrySearchIndex &previous);
    EntrySearchIndex(const EntrySearchIndex &) = delete;
    EntrySearchIndex &operator=(const EntrySearchIndex &) = delete;
    EntrySearchIndex(EntrySearchIndex &&) = default;
    EntrySearchIndex &operator=(EntrySearchIndex &&) = default;
    // The lower-cased user names are zeroed with the rest.
    ~EntrySearchIndex();

    qsizetype size() const { return _latin.size() + _wide.size(); }
    // The positions, in increasing order, of the entries whose texts hold `query` (as searchQuery
    // gives it, without U+0000): among all of them, or only among `among`.
    QList<qsizetype> matching(const QString &query) const;
    QList<qsizetype> matching(const QString &query, const QList<qsizetype> &among) const;

private:
    // A stretch of the list: entries [from, to) lowered anew, or else taken over from the
    // previous index's entries [from, to).
    struct Piece {
        bool fresh;
        qsizetype from;
        qsizetype to;
    };

    template <typename Text> struct Block {
        Text text;
        // Where each entry's texts start, and the end of the last.
        QList<qsizetype> starts;
        // Each entry's position in the list, increasing.
        QList<qsizetype> entries;

        qsizetype size() const { return entries.size(); }
    };

    // The pieces that make `entries` from `previousEntries`, whose texts the previous index
    // holds if it is `usable`.
    static QList<Piece> _piecesOf(const QList<Entry> &entries, const QList<Entry> &previousEntries,
                                  bool usable);
    EntrySearchIndex(const QList<Entry> &entries, const QList<Piece> &pieces,
                     const EntrySearchIndex *previous);

    Block<QByteArray> _latin;
    Block<QString> _wide;
};

// What was typed, trimmed at both ends and lower-cased.
QString searchQuery(const QString &typed);

// The entries that match the typed text, in their order; only favourites when asked.
QList<Entry> filterEntries(const QList<Entry> &entries, const QString &typed,
                           bool favoritesOnly = false);

} // namespace sepal
