#include "entry.h"

#include "crypto.h"
#include "wipe.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace sepal {

Entry Entry::create(const EntryFields &fields, DateTime now) {
    Entry entry;
    entry.id = newEntryId();
    entry.favorite = fields.favorite;
    entry.title = fields.title;
    entry.username = fields.username;
    entry.password = fields.password;
    entry.url = fields.url;
    entry.notes = fields.notes;
    entry.totp = fields.totp;
    entry.createdAt = entry.updatedAt = entry.passwordChangedAt = now;
    return entry;
}

EntryChanges EntryChanges::allOf(const EntryFields &fields) {
    return {.favorite = fields.favorite,
            .title = fields.title,
            .username = fields.username,
            .password = fields.password,
            .url = fields.url,
            .notes = fields.notes,
            .totp = fields.totp};
}

Entry Entry::edit(const EntryChanges &changes, DateTime now) const {
    Entry next = *this;
    next.title = changes.title.value_or(title);
    next.username = changes.username.value_or(username);
    next.url = changes.url.value_or(url);
    next.notes = changes.notes.value_or(notes);
    next.totp = changes.totp.value_or(totp);
    next.favorite = changes.favorite.value_or(favorite);
    next.updatedAt = now;
    if (changes.password && *changes.password != password) {
        next.password = *changes.password;
        next.passwordChangedAt = now;
        next.breachCount.reset();
        if (!password.isEmpty()) {
            next.history.prepend({password, passwordChangedAt});
            if (next.history.size() > maxHistory)
                next.history.resize(maxHistory);
        }
    }
    return next;
}

namespace {

// Letters and "://" at the start, or 0. No regular expression: this runs on pool threads too, and
// Qt keeps a matcher's stack per thread in a thread_local whose exit-time destructor, with the
// MinGW runtime, can leave the process hanging at exit after such a thread ended.
qsizetype schemeLength(QStringView text) {
    qsizetype letters = 0;
    const auto isAsciiLetter = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    };
    while (letters < text.size() && isAsciiLetter(text[letters]))
        ++letters;
    return letters > 0 && text.sliced(letters).startsWith(u"://") ? letters + 3 : 0;
}

} // namespace

QString Entry::domainOf(const QString &url) {
    QString text = url.trimmed();
    if (text.isEmpty())
        return {};
    text.remove(0, schemeLength(text));
    if (text.startsWith(QLatin1String("www.")))
        text.remove(0, 4);
    const qsizetype slash = text.indexOf(u'/');
    return slash < 0 ? text : text.left(slash);
}

QString newEntryId() {
    return QString::fromLatin1(randomBytes(8).toHex());
}

void wipeEntries(QList<Entry> &entries) {
    // A shared list is only let go: writing to it would copy it first.
    if (entries.isDetached()) {
        for (Entry &entry : entries) {
            wipe(entry.username);
            wipe(entry.password);
            wipe(entry.notes);
            wipe(entry.totp);
            if (entry.history.isDetached()) {
                for (PasswordHistory &earlier : entry.history)
                    wipe(earlier.password);
            }
            // The rest now, while its counts are in the cache: clear() would walk them again.
            entry = Entry();
        }
    }
    entries.clear();
}

namespace {

// How the lower-case forms of two titles compare, code unit by code unit, without making those
// forms for the ASCII that nearly every title is. Lower-casing maps each character on its own, so
// past an equal ASCII start only the rest of each needs lowering.
int compareLowered(QStringView a, QStringView b) {
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x >= 0x80 || y >= 0x80)
            return QStringView(a.sliced(i).toString().toLower())
                .compare(b.sliced(i).toString().toLower(), Qt::CaseSensitive);
        const char16_t lowerX = x >= u'A' && x <= u'Z' ? char16_t(x + 32) : x;
        const char16_t lowerY = y >= u'A' && y <= u'Z' ? char16_t(y + 32) : y;
        if (lowerX != lowerY)
            return lowerX < lowerY ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool titleBefore(QStringView a, QStringView b) {
    return compareLowered(a, b) < 0;
}

} // namespace

void sortEntries(QList<Entry> &entries) {
    // A list read back from the file was saved in this order.
    if (std::is_sorted(entries.cbegin(), entries.cend(), [](const Entry &a, const Entry &b) {
            return titleBefore(a.title, b.title);
        }))
        return;
    std::vector<std::pair<QStringView, qsizetype>> order;
    order.reserve(std::size_t(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i)
        order.emplace_back(entries[i].title, i);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto &a, const auto &b) { return titleBefore(a.first, b.first); });
    // Each entry moves once, along the cycles of the order, within the same list.
    for (qsizetype start = 0; start < entries.size(); ++start) {
        if (order[std::size_t(start)].second == start)
            continue;
        Entry held = std::move(entries[start]);
        qsizetype place = start;
        for (;;) {
            const qsizetype from = std::exchange(order[std::size_t(place)].second, place);
            if (from == start) {
                entries[place] = std::move(held);
                break;
            }
            entries[place] = std::move(entries[from]);
            place = from;
        }
    }
}

namespace {

// Each id of a large list is compared and copied in turn, and each waits for its text's cache
// line; asked for this many entries ahead, the line is there when the walk reaches it.
constexpr qsizetype idsAhead = 8;

void prefetch(const void *address) {
#if defined(__GNUC__)
    __builtin_prefetch(address, 1);
#else
    Q_UNUSED(address);
#endif
}

} // namespace

QList<Entry> withReplaced(const QList<Entry> &entries, const QString &id,
                          const std::optional<Entry> &replacement) {
    // Its place in the list without the replaced entries: the list is sorted with them too, and
    // leaving them out moves nothing else.
    qsizetype place = -1;
    if (replacement)
        place = std::upper_bound(entries.cbegin(), entries.cend(), *replacement,
                                 [](const Entry &added, const Entry &other) {
                                     return titleBefore(added.title, other.title);
                                 }) -
                entries.cbegin();
    QList<Entry> next;
    next.reserve(entries.size() + 1);
    for (qsizetype at = 0; at < entries.size(); ++at) {
        if (at + idsAhead < entries.size())
            prefetch(entries[at + idsAhead].id.constData());
        if (at == place)
            next.append(*replacement);
        const Entry &entry = entries[at];
        if (entry.id != id)
            next.append(entry);
    }
    if (place == entries.size())
        next.append(*replacement);
    return next;
}

QList<Entry> withAdded(const QList<Entry> &entries, const QList<Entry> &added) {
    QList<Entry> sortedAdded = added;
    sortEntries(sortedAdded);
    QList<Entry> next;
    next.reserve(entries.size() + added.size());
    // A merge is stable: of equal titles, the entries already there come first.
    std::merge(entries.cbegin(), entries.cend(), sortedAdded.cbegin(), sortedAdded.cend(),
               std::back_inserter(next),
               [](const Entry &a, const Entry &b) { return titleBefore(a.title, b.title); });
    return next;
}

UnlockSettings UnlockSettings::copyWith(const SettingsChanges &changes) const {
    UnlockSettings next = *this;
    if (changes.clearPin) {
        next.pinSalt.reset();
        next.pinHash.reset();
    } else {
        if (changes.pinSalt)
            next.pinSalt = changes.pinSalt;
        if (changes.pinHash)
            next.pinHash = changes.pinHash;
    }
    if (changes.clearTouchId)
        next.touchIdState.reset();
    if (changes.checkUpdates)
        next.checkUpdates = *changes.checkUpdates;
    return next;
}

} // namespace sepal
