#include "vault_controller.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QStringList>

#include <QCoro/QCoroSignal>

#include <exception>

namespace sepal {

QCoro::Task<> VaultController::checkBreaches(std::function<void(int done, int total)> onProgress) {
    // One check at a time: a second caller (a view shown again) follows the running one.
    if (_breachProgress) {
        QMetaObject::Connection following;
        if (onProgress)
            following = connect(this, &VaultController::_breachProgressed, this, onProgress);
        const auto stopFollowing = qScopeGuard([following] { disconnect(following); });
        if (onProgress)
            onProgress(_breachProgress->first, _breachProgress->second);
        co_await qCoro(this, &VaultController::_breachCheckEnded);
        if (_breachFailure)
            std::rethrow_exception(_breachFailure);
        co_return;
    }
    // Refused before any lookup: the counts could not be kept.
    _refuseIfReadOnly();
    _breachProgress = std::pair(0, 0);
    std::exception_ptr failure;
    try {
        co_await _checkBreaches(std::move(onProgress));
    } catch (...) {
        failure = std::current_exception();
    }
    _breachProgress.reset();
    _breachFailure = failure;
    emit _breachCheckEnded();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> VaultController::_checkBreaches(std::function<void(int done, int total)> onProgress) {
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
        _breachProgress = std::pair(int(counts.size()), total);
        if (onProgress) {
            onProgress(int(counts.size()), total);
        }
        emit _breachProgressed(int(counts.size()), total);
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
