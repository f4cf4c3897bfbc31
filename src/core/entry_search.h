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

// What was typed, trimmed at both ends and lower-cased.
QString searchQuery(const QString &typed);

// The entries that match the typed text, in their order; only favourites when asked.
QList<Entry> filterEntries(const QList<Entry> &entries, const QString &typed,
                           bool favoritesOnly = false);

} // namespace sepal
