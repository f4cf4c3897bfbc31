#include "entry.h"

#include "crypto.h"
#include "wipe.h"

#include <QRegularExpression>

#include <algorithm>
#include <numeric>

namespace sepal {

Entry Entry::create(const EntryFields &fields, DateTime now) {
    Entry entry;
    entry.id = newEntryId();
    entry.title = fields.title;
    entry.username = fields.username;
    entry.password = fields.password;
    entry.url = fields.url;
    entry.notes = fields.notes;
    entry.totp = fields.totp;
    entry.createdAt = entry.updatedAt = entry.passwordChangedAt = now;
    return entry;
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

QString Entry::domainOf(const QString &url) {
    static const QRegularExpression scheme(QStringLiteral("^[a-zA-Z]+://"));
    QString text = url.trimmed();
    if (text.isEmpty())
        return {};
    text.remove(scheme);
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
        }
    }
    entries.clear();
}

void sortEntries(QList<Entry> &entries) {
    // Lower-case each title once rather than on every comparison.
    std::vector<QString> keys;
    keys.reserve(entries.size());
    for (const auto &entry : entries)
        keys.push_back(entry.title.toLower());
    std::vector<qsizetype> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return QStringView(keys[a]).compare(QStringView(keys[b]), Qt::CaseSensitive) < 0;
    });
    QList<Entry> sorted;
    sorted.reserve(entries.size());
    for (const qsizetype index : order)
        sorted.append(std::move(entries[index]));
    entries = std::move(sorted);
}

void insertSorted(QList<Entry> &entries, Entry entry) {
    const QString key = entry.title.toLower();
    const auto place = std::upper_bound(
        entries.begin(), entries.end(), key, [](const QString &title, const Entry &other) {
            return QStringView(title).compare(other.title.toLower(), Qt::CaseSensitive) < 0;
        });
    entries.insert(place, std::move(entry));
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
