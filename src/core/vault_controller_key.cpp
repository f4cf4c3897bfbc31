#include "vault_controller.h"

#include <QScopeGuard>

namespace sepal {

QCoro::Task<bool> VaultController::unlockWithKey(const SecretKey &key, KdfParams kdf) {
    co_await _claim();
    const VaultEnvelope envelope = co_await _readVault();
    if (!(envelope.kdf == kdf))
        co_return false;
    try {
        if (!co_await _openWith(SecretKey(key.data(), key.size()), envelope))
            co_return true;
    } catch (const WrongPasswordException &) {
        co_return false;
    }
    _masterAt = now();
    _pinFailures = 0;
    _masterRequired = false;
    auto notifyAnyway = qScopeGuard([this] { _notify(); });
    co_await _syncTouchId();
    co_return true;
}

} // namespace sepal
