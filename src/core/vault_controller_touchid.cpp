#include "vault_controller.h"

#include "system_bridge.h"

namespace sepal {

namespace {

const QString masterAtKey = QStringLiteral("masterAt");
const QString invalidatedKey = QStringLiteral("invalidated");

bool isInvalidated(const QMap<QString, QString> &blob) {
    return blob.value(invalidatedKey) == QLatin1String("true");
}

std::optional<DateTime> masterAtOf(const QMap<QString, QString> &blob) {
    const auto found = blob.constFind(masterAtKey);
    if (found == blob.cend()) {
        return std::nullopt;
    }
    return DateTime::fromText(*found);
}

} // namespace

bool VaultController::canUseTouchId() const {
    if (_status != VaultStatus::locked || !_touchBlob || _masterRequired ||
        isInvalidated(*_touchBlob)) {
        return false;
    }
    const std::optional<DateTime> masterAt = masterAtOf(*_touchBlob);
    return masterAt && masterAt->usecsTo(now()) < touchIdWindowUsecs;
}

bool VaultController::touchIdNeedsMaster() const {
    if (_status != VaultStatus::locked || !_touchBlob || isInvalidated(*_touchBlob)) {
        return false;
    }
    const std::optional<DateTime> masterAt = masterAtOf(*_touchBlob);
    return !masterAt || masterAt->usecsTo(now()) >= touchIdWindowUsecs;
}

QCoro::Task<TouchIdResult> VaultController::unlockWithTouchId() {
    if (!canUseTouchId()) {
        co_return TouchIdResult::unavailable;
    }
    co_await _claim();
    if (!canUseTouchId()) {
        co_return TouchIdResult::unavailable;
    }
    const QMap<QString, QString> blob = *_touchBlob;
    QMap<QString, QString> request;
    for (const QString &key : {QStringLiteral("enclaveKey"), QStringLiteral("ephemeralPublicKey"),
                               QStringLiteral("sealed")}) {
        request.insert(key, blob.value(key));
    }
    TouchUnwrapResult unwrapped = co_await SystemBridge::touchUnwrap(request);
    if (!unwrapped.key) {
        const QString error = unwrapped.error.value_or(QString());
        if (error == QLatin1String("invalidated")) {
            co_await _invalidateTouchId(blob);
            co_return TouchIdResult::fingerprintsChanged;
        }
        if (error == QLatin1String("cancel") || error == QLatin1String("fallback")) {
            co_return TouchIdResult::cancelled;
        }
        co_return TouchIdResult::unavailable;
    }

    VaultEnvelope envelope = co_await _readVault();
    // Opened some other way while the prompt was up: the vault's state is not replaced.
    if (_status != VaultStatus::locked) {
        co_return TouchIdResult::unavailable;
    }
    std::optional<bool> applied;
    if (unwrapped.key->size() == 32) {
        try {
            applied = co_await _openWith(std::move(*unwrapped.key), std::move(envelope));
        } catch (const WrongPasswordException &) {
        }
    }
    const bool opened = applied.has_value();
    // Opened some other way while this key was tried.
    if (applied == false) {
        co_return TouchIdResult::unavailable;
    }
    if (!opened) {
        // The host gave back a key that does not open this vault; do not offer it again.
        co_await _invalidateTouchId(blob);
        co_return TouchIdResult::unavailable;
    }
    _masterAt = masterAtOf(blob);
    _pinFailures = 0;
    _notify();
    co_return TouchIdResult::ok;
}

QCoro::Task<> VaultController::_syncTouchId() {
    // Nothing of it may be written; the key file stays as it is until a writable start.
    if (_readOnlyReason)
        co_return;
    std::optional<QMap<QString, QString>> file;
    bool damaged = false;
    try {
        file = co_await _store.readTouchId();
    } catch (const std::exception &) {
        damaged = true;
    }
    if (_status != VaultStatus::unlocked) {
        co_return;
    }
    if (damaged) {
        co_await _dropDamagedTouchId();
        co_return;
    }
    if (!_settings.touchIdState) {
        if (file) {
            co_await _store.deleteTouchId();
        }
        _touchBlob.reset();
        co_return;
    }

    bool changed = false;
    if (file && isInvalidated(*file)) {
        changed = true;
    } else if (!file) {
        const BiometryStatus status = co_await SystemBridge::biometryStatus();
        // A lock meanwhile has emptied the entries; nothing may be saved from here.
        if (_status != VaultStatus::unlocked) {
            co_return;
        }
        if (!status.domainState) {
            co_await _writeTouchBlob();
            co_return;
        }
        changed = *status.domainState != *_settings.touchIdState;
    }

    if (!changed) {
        co_await _writeTouchBlob();
        co_return;
    }
    _settings = _settings.copyWith({.clearTouchId = true});
    _touchIdWasReset = true;
    _touchBlob.reset();
    // Saved before the file goes: a lock during that wait would leave no entries to save.
    co_await _save();
    co_await _store.deleteTouchId();
}

// The vault is already open: nothing about a key file that cannot be read may fail the unlock.
// With biometric unlock switched on, it is reset as for changed fingerprints.
QCoro::Task<> VaultController::_dropDamagedTouchId() {
    _touchBlob.reset();
    if (_settings.touchIdState) {
        _settings = _settings.copyWith({.clearTouchId = true});
        _touchIdWasReset = true;
        try {
            co_await _save();
        } catch (const std::exception &) {
            // saveFailed has told the screens; the next save stores the reset.
        }
    }
    try {
        co_await _store.deleteTouchId();
    } catch (const std::exception &) {
        // Unusable either way; the next unlock with the master password tries again.
    }
}

QCoro::Task<> VaultController::_writeTouchBlob() {
    if (_key.empty()) {
        co_return;
    }
    const std::optional<DateTime> masterAt = _masterAt;
    std::optional<QMap<QString, QString>> wrapped = co_await SystemBridge::touchWrap(_key);
    if (!wrapped) {
        co_return;
    }
    wrapped->insert(masterAtKey, masterAt.value_or(now()).toText());
    _touchBlob = *wrapped;
    co_await _store.writeTouchId(std::move(*wrapped));
}

QCoro::Task<> VaultController::_invalidateTouchId(QMap<QString, QString> blob) {
    blob.insert(invalidatedKey, QStringLiteral("true"));
    _touchBlob = blob;
    co_await _store.writeTouchId(std::move(blob));
    _notify();
}

} // namespace sepal
