#include "health.h"
#include "vault_controller.h"
#include "wipe_later.h"
#include "worker.h"

#include <QMetaMethod>
#include <QPointer>

namespace sepal {

HealthReport VaultController::health() {
    // _setEntries drops the cache, so an unchanged list is judged once.
    if (!_health)
        _health = std::make_shared<const HealthReport>(
            HealthReport::analyze(_entries, now(), &_healthMemo));
    return *_health;
}

std::optional<HealthReport> VaultController::judgedHealth() const {
    if (!_health)
        return std::nullopt;
    return *_health;
}

void VaultController::connectNotify(const QMetaMethod &signal) {
    // A screen built after the list changed hears of its report too.
    if (signal == QMetaMethod::fromSignal(&VaultController::healthJudged) && !_health &&
        _judgingFor != _healthTicket)
        _judgeInBackground();
}

// Judging a large vault takes longer than a frame, so every change of the list is judged on a
// worker; only the strengths of passwords not judged before are estimated again.
QCoro::Task<> VaultController::_judgeInBackground() {
    const quint64 ticket = ++_healthTicket;
    // Only for a screen that shows it: a terminal command that changes the vault and exits would
    // otherwise wait for a report nobody reads.
    if (_entries.isEmpty() ||
        !isSignalConnected(QMetaMethod::fromSignal(&VaultController::healthJudged))) {
        // Nor does the memo keep the list it judged alive, which no judgement would replace.
        if (_healthMemo.size() > 0)
            releaseLater(std::exchange(_healthMemo, {}));
        co_return;
    }
    _judgingFor = ticket;
    const QPointer<VaultController> self = this;
    auto judge = [entries = _entries, memo = _healthMemo, at = now()]() mutable {
        HealthReport report = HealthReport::analyze(entries, at, &memo);
        // This copy may be the last holder of texts that a lock meanwhile let go.
        wipeEntriesLater(std::move(entries));
        return std::pair{std::move(report), std::move(memo)};
    };
    std::pair<HealthReport, HealthMemo> judged;
    try {
        judged = co_await runOnWorker(std::move(judge));
    } catch (const std::exception &) {
        if (self)
            releaseLater(std::exchange(_healthMemo, {}));
        co_return;
    }
    // A lock or a change meanwhile took a new ticket. The result may also come at once, before an
    // unlock has set the status.
    if (!self || ticket != _healthTicket)
        co_return;
    releaseLater(std::exchange(_healthMemo, std::move(judged.second)));
    if (!_health)
        _health = std::make_shared<const HealthReport>(std::move(judged.first));
    emit healthJudged();
}

} // namespace sepal
