#pragma once

#include "entry.h"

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
// large vault only scans. They lie in one block, each entry's fields separated by U+0000: a query
// without that character never matches across two fields or two entries.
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

    qsizetype size() const { return _starts.isEmpty() ? 0 : _starts.size() - 1; }
    // The positions, in increasing order, of the entries whose texts hold `query` (as searchQuery
    // gives it, without U+0000): among all of them, or only among `among`.
    QList<qsizetype> matching(const QString &query) const;
    QList<qsizetype> matching(const QString &query, const QList<qsizetype> &among) const;

private:
    bool _holds(qsizetype index, const QString &query) const;
    QStringView _textOf(qsizetype index) const;
    void _append(const Entry &entry);

    QString _text;
    QList<qsizetype> _starts;
};

// What was typed, trimmed at both ends and lower-cased.
QString searchQuery(const QString &typed);

// The entries that match the typed text, in their order; only favourites when asked.
QList<Entry> filterEntries(const QList<Entry> &entries, const QString &typed,
                           bool favoritesOnly = false);

} // namespace sepal
