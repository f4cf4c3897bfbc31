#include "vault_controller.h"

#include "wipe_later.h"
#include "worker.h"

#include <algorithm>

namespace sepal {

std::optional<Entry> VaultController::byId(const std::optional<QString> &id) const {
    if (!id)
        return std::nullopt;
    const auto found = std::find_if(_entries.cbegin(), _entries.cend(),
                                    [&id](const Entry &entry) { return entry.id == *id; });
    if (found == _entries.cend())
        return std::nullopt;
    return *found;
}

// Copying and sorting a large vault's list takes longer than a frame, so the next list is built
// on a worker. A change of the list meanwhile (two edits within one build) has it built again
// here from the present list, so that no change is lost; none when the vault locked meanwhile.
QCoro::Task<std::optional<QList<Entry>>> VaultController::_nextList(ListChange change) {
    QList<Entry> present = _entries;
    if (present.size() >= listOnWorkerFrom) {
        auto build = [present, change]() mutable {
            QList<Entry> next = change(present);
            wipeEntriesLater(std::move(present));
            return next;
        };
        QList<Entry> next = co_await runOnWorker(std::move(build));
        const bool current = _entries.isSharedWith(present);
        wipeEntriesLater(std::move(present));
        if (_status != VaultStatus::unlocked) {
            wipeEntriesLater(std::move(next));
            co_return std::nullopt;
        }
        if (current)
            co_return next;
        wipeEntriesLater(std::move(next));
        present = _entries;
    }
    co_return change(present);
}

QCoro::Task<> VaultController::_change(ListChange change) {
    std::optional<QList<Entry>> entries = co_await _nextList(std::move(change));
    if (!entries)
        co_return;
    _setSortedEntries(std::move(*entries));
    _notify();
    co_await _save();
}

QCoro::Task<> VaultController::upsert(Entry entry) {
    if (_status != VaultStatus::unlocked)
        co_return;
    _refuseIfReadOnly();
    // Named: g++ 12 destroys the captures of a lambda written inside a co_await twice.
    ListChange change = [entry = std::move(entry)](const QList<Entry> &list) {
        return withReplaced(list, entry.id, entry);
    };
    co_await _change(std::move(change));
}

QCoro::Task<> VaultController::remove(QString id) {
    if (_status != VaultStatus::unlocked)
        co_return;
    _refuseIfReadOnly();
    ListChange change = [id](const QList<Entry> &list) {
        return withReplaced(list, id, std::nullopt);
    };
    co_await _change(std::move(change));
}

QCoro::Task<> VaultController::toggleFavorite(QString id) {
    if (_status != VaultStatus::unlocked)
        co_return;
    const std::optional<Entry> entry = byId(id);
    if (!entry)
        co_return;
    co_await upsert(entry->edit({.favorite = !entry->favorite}, now()));
}

QCoro::Task<> VaultController::addAll(QList<Entry> added) {
    if (_status != VaultStatus::unlocked || added.isEmpty())
        co_return;
    _refuseIfReadOnly();
    ListChange change = [added = std::move(added)](const QList<Entry> &list) {
        return withAdded(list, added);
    };
    co_await _change(std::move(change));
}

} // namespace sepal
