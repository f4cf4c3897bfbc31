#include "vault_controller.h"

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

QCoro::Task<> VaultController::upsert(Entry entry) {
    if (_status != VaultStatus::unlocked)
        co_return;
    _refuseIfReadOnly();
    QList<Entry> entries = _entries;
    entries.removeIf([&entry](const Entry &e) { return e.id == entry.id; });
    insertSorted(entries, std::move(entry));
    _setSortedEntries(std::move(entries));
    _notify();
    co_await _save();
}

QCoro::Task<> VaultController::remove(QString id) {
    if (_status != VaultStatus::unlocked)
        co_return;
    _refuseIfReadOnly();
    QList<Entry> entries = _entries;
    entries.removeIf([&id](const Entry &entry) { return entry.id == id; });
    _setSortedEntries(std::move(entries));
    _notify();
    co_await _save();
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
    QList<Entry> entries = _entries;
    entries.append(std::move(added));
    _setEntries(std::move(entries));
    _notify();
    co_await _save();
}

} // namespace sepal
