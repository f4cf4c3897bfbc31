#include "vault_controller.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace sepal {

QCoro::Task<> VaultController::checkBreaches(std::function<void(int done, int total)> onProgress) {
    // Refused before any lookup: the counts could not be kept.
    _refuseIfReadOnly();
    QStringList passwords;
    QSet<QString> seen;
    for (const Entry &entry : _entries) {
        if (!entry.password.isEmpty() && !seen.contains(entry.password)) {
            seen.insert(entry.password);
            passwords.append(entry.password);
        }
    }
    const int total = int(passwords.size());

    QHash<QString, int> counts;
    for (const QString &password : passwords) {
        const int count = co_await _breachLookup.pwnedCount(password);
        // A lock discards the counts; the passwords need not stay in memory for them.
        if (_status != VaultStatus::unlocked) {
            co_return;
        }
        counts.insert(password, count);
        if (onProgress) {
            onProgress(int(counts.size()), total);
        }
    }
    if (_status != VaultStatus::unlocked) {
        co_return;
    }

    // The list of this moment, so that edits made while the lookups ran survive.
    QList<Entry> entries = _entries;
    for (Entry &entry : entries) {
        const auto count = counts.constFind(entry.password);
        if (count != counts.cend()) {
            entry.breachCount = *count;
        }
    }
    _setEntries(std::move(entries));
    _notify();
    co_await _save();
}

} // namespace sepal
