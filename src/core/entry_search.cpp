#include "entry_search.h"

#include "wipe.h"

#include <algorithm>
#include <numeric>

namespace sepal {

namespace {

constexpr QChar separator = u'\0';

} // namespace

EntrySearchText EntrySearchText::of(const Entry &entry) {
    return {entry.title.toLower(), entry.username.toLower(), entry.url.toLower()};
}

bool EntrySearchText::matches(const QString &query) const {
    return query.isEmpty() || title.contains(query) || username.contains(query) ||
           url.contains(query);
}

namespace {

// Texts of the same list share their data: telling them apart needs no comparison.
bool sameText(const QString &a, const QString &b) {
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

bool sameTexts(const Entry &a, const Entry &b) {
    return sameText(a.id, b.id) && sameText(a.title, b.title) && sameText(a.username, b.username) &&
           sameText(a.url, b.url);
}

qsizetype textLength(const QList<Entry> &entries) {
    qsizetype length = 0;
    for (const Entry &entry : entries)
        length += entry.title.size() + entry.username.size() + entry.url.size() + 3;
    return length;
}

} // namespace

EntrySearchIndex::EntrySearchIndex(const QList<Entry> &entries) {
    _text.reserve(textLength(entries));
    _starts.reserve(entries.size() + 1);
    for (const Entry &entry : entries)
        _append(entry);
    _starts.append(_text.size());
}

EntrySearchIndex::EntrySearchIndex(const QList<Entry> &entries, const QList<Entry> &previousEntries,
                                   const EntrySearchIndex &previous) {
    // Both lists are in the vault's order and an edit moves one entry: one walk pairs them,
    // looking a few entries ahead; an entry that moved further is lowered again.
    constexpr qsizetype lookAhead = 16;
    const bool usable = previous.size() == previousEntries.size();
    _text.reserve(textLength(entries));
    _starts.reserve(entries.size() + 1);
    // Unchanged entries come in long runs, each taken over in one copy.
    qsizetype runFrom = 0;
    qsizetype runTo = 0;
    const auto takeRun = [&] {
        if (runFrom == runTo)
            return;
        const qsizetype shift = _text.size() - previous._starts[runFrom];
        for (qsizetype at = runFrom; at < runTo; ++at)
            _starts.append(previous._starts[at] + shift);
        _text.append(QStringView(previous._text)
                         .sliced(previous._starts[runFrom],
                                 previous._starts[runTo] - previous._starts[runFrom]));
        runFrom = runTo;
    };
    qsizetype from = 0;
    for (const Entry &entry : entries) {
        qsizetype at = from;
        const qsizetype end = usable ? std::min(previousEntries.size(), from + lookAhead) : 0;
        while (at < end && !sameText(previousEntries[at].id, entry.id))
            ++at;
        if (at < end) {
            from = at + 1;
            if (sameTexts(previousEntries[at], entry)) {
                if (at != runTo) {
                    takeRun();
                    runFrom = at;
                }
                runTo = at + 1;
                continue;
            }
        }
        takeRun();
        _append(entry);
    }
    takeRun();
    _starts.append(_text.size());
}

void EntrySearchIndex::_append(const Entry &entry) {
    _starts.append(_text.size());
    for (const QString *field : {&entry.title, &entry.username, &entry.url}) {
        // A text that is lower-case already comes back shared, not copied.
        QString lowered = field->toLower();
        _text.append(lowered);
        _text.append(separator);
        wipe(lowered);
    }
}

QStringView EntrySearchIndex::_textOf(qsizetype index) const {
    return QStringView(_text).sliced(_starts[index], _starts[index + 1] - _starts[index]);
}

EntrySearchIndex::~EntrySearchIndex() {
    wipe(_text);
}

bool EntrySearchIndex::_holds(qsizetype index, const QString &query) const {
    return _textOf(index).contains(query);
}

QList<qsizetype> EntrySearchIndex::matching(const QString &query) const {
    QList<qsizetype> found;
    if (query.isEmpty()) {
        found.resize(size());
        std::iota(found.begin(), found.end(), 0);
        return found;
    }
    const QStringView text(_text);
    qsizetype index = 0;
    qsizetype from = 0;
    // One scan of the whole block; after a hit, on from the next entry.
    for (qsizetype hit; (hit = text.indexOf(query, from)) >= 0;) {
        while (_starts[index + 1] <= hit)
            ++index;
        found.append(index);
        from = _starts[++index];
    }
    return found;
}

QList<qsizetype> EntrySearchIndex::matching(const QString &query,
                                            const QList<qsizetype> &among) const {
    QList<qsizetype> found;
    found.reserve(among.size());
    for (const qsizetype index : among)
        if (_holds(index, query))
            found.append(index);
    return found;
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
