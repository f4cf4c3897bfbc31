#include "entry_search.h"

namespace sepal {

EntrySearchText EntrySearchText::of(const Entry &entry) {
    return {entry.title.toLower(), entry.username.toLower(), entry.url.toLower()};
}

bool EntrySearchText::matches(const QString &query) const {
    return query.isEmpty() || title.contains(query) || username.contains(query) ||
           url.contains(query);
}

QString searchQuery(const QString &typed) {
    return typed.trimmed().toLower();
}

QList<Entry> filterEntries(const QList<Entry> &entries, const QString &typed, bool favoritesOnly) {
    const QString query = searchQuery(typed);
    QList<Entry> kept;
    for (const Entry &entry : entries)
        if ((!favoritesOnly || entry.favorite) && EntrySearchText::of(entry).matches(query))
            kept.append(entry);
    return kept;
}

} // namespace sepal
