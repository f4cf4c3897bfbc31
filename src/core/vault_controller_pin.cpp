/*
 * Reopens a locked vault with a six-digit PIN, and sets or removes that PIN while the vault is
 * open. The PIN decrypts nothing: its salted hash is compared with the one in the settings, and a
 * match lets the key still held in memory open the file, which is read again. Too many wrong PINs,
 * or a held key that fails, drop that key and the settings.
 */
#include "vault_controller.h"

#include "wipe.h"

#include <QCryptographicHash>

#include <sodium.h>

namespace sepal {

namespace {

bool sameBytes(const QByteArray &a, const QByteArray &b) {
    // Sizes are compared first because sodium_memcmp reads a.size() bytes from both.
    return a.size() == b.size() && sodium_memcmp(a.constData(), b.constData(), a.size()) == 0;
}

} // namespace

bool VaultController::isPinAcceptable(const QString &pin) {
    if (pin.size() != 6)
        return false;
    for (const QChar c : pin) {
        if (c < u'0' || c > u'9')
            return false;
    }
    if (pin.count(pin[0]) == pin.size())
        return false;
    // Both runs wrap around the zero, so 567890 and 098765 are refused like 123456.
    return !QStringLiteral("01234567890").contains(pin) &&
           !QStringLiteral("09876543210").contains(pin);
}

QByteArray VaultController::_hashPin(const QString &pin, const QByteArray &salt) {
    QByteArray utf8 = pin.toUtf8();
    const auto wipe = wipeOnExit(utf8);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt);
    hash.addData(utf8);
    return hash.result();
}

bool VaultController::canQuickUnlock() const {
    return _status == VaultStatus::locked && !_key.empty() && _masterAt &&
           _masterAt->usecsTo(now()) < quickUnlockWindowUsecs && _pinFailures < maxPinFailures &&
           !_masterRequired && _settings.pinHash.has_value();
}

QCoro::Task<PinResult> VaultController::unlockWithPin(QString pin) {
    // Opened another way meanwhile (a master unlock that finished first): the vault is open as
    // asked, and its key and settings must stay.
    if (_status == VaultStatus::unlocked)
        co_return PinResult::ok;
    if (!canQuickUnlock()) {
        _dropQuickUnlock();
        _notify();
        co_return PinResult::unavailable;
    }
    if (sameBytes(_hashPin(pin, _settings.pinSalt.value_or(QByteArray())), *_settings.pinHash)) {
        const bool opened = co_await _quickOpen();
        co_return opened ? PinResult::ok : PinResult::unavailable;
    }
    ++_pinFailures;
    if (_pinFailures < maxPinFailures) {
        _notify();
        co_return PinResult::wrong;
    }
    // Dropping resets the failure count, so this flag is what still records the lockout;
    // canUseTouchId checks it too.
    _masterRequired = true;
    _dropQuickUnlock();
    _notify();
    co_return PinResult::lockedOut;
}

QCoro::Task<bool> VaultController::_quickOpen() {
    VaultEnvelope envelope = co_await _readVault();
    // Empty means no key was left after the read or it did not fit; false means another unlock
    // came first.
    std::optional<bool> applied;
    if (!_key.empty()) {
        try {
            // A key of its own for the worker: a lock meanwhile may drop the held one.
            applied = co_await _openWith(SecretKey(_key.data(), _key.size()), std::move(envelope));
        } catch (const WrongPasswordException &) {
        }
    }
    if (!applied) {
        _dropQuickUnlock();
        _notify();
        co_return false;
    }
    // Not applied: another unlock opened the vault meanwhile.
    if (*applied) {
        _pinFailures = 0;
        _notify();
    }
    co_return true;
}

// Clears the settings with the key, so canQuickUnlock stays false until both are set again.
void VaultController::_dropQuickUnlock() {
    _key.wipe();
    _masterAt.reset();
    _pinFailures = 0;
    _settings = {};
}

QCoro::Task<> VaultController::setPin(QString pin) {
    if (_status != VaultStatus::unlocked)
        co_return;
    _refuseIfReadOnly();
    const QByteArray salt = randomBytes(16);
    // A new salt each time gives the same PIN a different hash.
    _settings = _settings.copyWith({.pinSalt = salt, .pinHash = _hashPin(pin, salt)});
    _notify();
    co_await _save();
}

QCoro::Task<> VaultController::removePin() {
    if (_status != VaultStatus::unlocked)
        co_return;
    _refuseIfReadOnly();
    _settings = _settings.copyWith({.clearPin = true});
    // The change shows before the save has finished.
    _notify();
    co_await _save();
}

} // namespace sepal
