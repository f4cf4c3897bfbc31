/*
 * Opens the vault with a ready key, provided the file's key derivation parameters still equal
 * those the caller passes.
 */
#include "vault_controller.h"

namespace sepal {

QCoro::Task<bool> VaultController::unlockWithKey(const SecretKey &key, KdfParams kdf) {
    co_await _claim();
    VaultEnvelope envelope = co_await _readVault();
    if (!(envelope.kdf == kdf))
        co_return false;
    co_return co_await _openWithMasterKey(SecretKey(key.data(), key.size()), std::move(envelope));
}

} // namespace sepal
