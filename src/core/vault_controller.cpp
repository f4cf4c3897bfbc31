#include "vault_controller.h"

#include "heap.h"
#include "vault_payload.h"
#include "wipe.h"
#include "wipe_later.h"
#include "worker.h"

#include <QScopeGuard>

#include <QCoro/QCoroSignal>

#include <exception>
#include <optional>

namespace sepal {

namespace {

// The payload in the clear lives only inside this call, and its buffers are zeroed on the way out.
VaultEnvelope sealPayload(const QList<Entry> &entries, const UnlockSettings &settings,
                          const DateTime &savedAt, const SecretKey &key, const KdfParams &kdf) {
    SecretText text;
    writePayload(text, entries, settings, savedAt);
    return {kdf, VaultCrypto::sealInPlace(key, text.take())};
}

// Decrypting, reading and sorting grow with the vault, so they run on a worker. The key belongs
// to the awaiting caller and stays unchanged until the task ends; the sealed payload is decrypted
// where it lies, so the file's bytes are the only buffer of the payload's size.
QCoro::Task<VaultPayload> openPayload(const SecretKey &key, Sealed sealed) {
    auto open = [&key, &sealed] {
        VaultPayload payload = readPayload(VaultCrypto::openInPlace(key, std::move(sealed)));
        sortEntries(payload.entries);
        return payload;
    };
    co_return co_await runOnWorker(open);
}

void dropPayload(VaultPayload &payload) {
    wipeEntries(payload.entries);
    payload.settings = {};
}

} // namespace

VaultController::VaultController(VaultControllerOptions options, QObject *parent)
    : QObject(parent), _store(std::move(options.store)), _clock(std::move(options.clock)),
      _kdfFactory(std::move(options.kdfFactory)),
      _clearClipboard(std::move(options.clearClipboard)),
      _breachLookup(std::move(options.breachLookup)) {}

VaultController::~VaultController() = default;

QCoro::Task<> VaultController::init() {
    try {
        co_await _claim();
    } catch (const std::exception &) {
        // Start-up still tells setup from unlock; `create` and `unlock` claim the vault again and
        // report why they cannot.
    }
    const bool exists = co_await _store.exists();
    if (exists) {
        try {
            _touchBlob = co_await _store.readTouchId();
        } catch (const std::exception &) {
            // A damaged biometric key file only costs biometric unlock; the next unlock with the
            // master password clears it up.
            _touchBlob.reset();
        }
    }
    _status = exists ? VaultStatus::locked : VaultStatus::needsSetup;
    _notify();
}

QCoro::Task<> VaultController::create(QString masterPassword) {
    co_await _claim();
    _refuseIfReadOnly();
    const KdfParams params = _kdfFactory();
    _key = co_await VaultCrypto::deriveKey(std::move(masterPassword), params);
    _kdf = params;
    _settings = {};
    _masterAt = now();
    _setEntries({});
    co_await _store.deleteTouchId();
    _touchBlob.reset();
    co_await _save();
    _status = VaultStatus::unlocked;
    _notify();
}

QCoro::Task<bool> VaultController::unlock(QString masterPassword) {
    const HeapKept heapKept;
    try {
        co_await _claim();
    } catch (const VaultLockError &) {
        // The vault opens all the same, to be read.
    }
    // Each derivation below holds a share of the text; the last holder zeroes it.
    const auto wipePassword = qScopeGuard([&masterPassword] { wipe(masterPassword); });
    // The derivation needs only the parameters at the file's start. A small file is read and
    // checked while it runs; a large one only after it, so that the file's bytes and the
    // derivation's memory are not held at once.
    const VaultStore::Start start = co_await _store.readStart();
    std::optional<QCoro::Task<SecretKey>> earlyKey;
    if (start.kdf)
        earlyKey.emplace(VaultCrypto::deriveKey(masterPassword, *start.kdf));
    VaultCrypto::prepareOpen();
    // Alongside only up to a quarter of the derivation's memory, so that a large vault's peak
    // stays.
    const bool readAlongside = start.kdf && start.fileBytes <= qint64(start.kdf->memoryKiB) * 256;
    std::optional<SecretKey> key;
    if (earlyKey && !readAlongside)
        key = co_await *earlyKey;
    VaultEnvelope envelope = co_await _readVault();
    if (start.kdf && *start.kdf == envelope.kdf) {
        if (!key)
            key = co_await *earlyKey;
    } else {
        // Changed in between, or not readable from the start alone; an unused derivation ends on
        // its own.
        QCoro::Task<SecretKey> derivation = VaultCrypto::deriveKey(masterPassword, envelope.kdf);
        key = co_await derivation;
    }
    co_return co_await _openWithMasterKey(std::move(*key), std::move(envelope));
}

QCoro::Task<bool> VaultController::_openWithMasterKey(SecretKey key, VaultEnvelope envelope) {
    try {
        // Opened another way meanwhile: that state stays, and the vault is open as asked.
        if (!co_await _openWith(std::move(key), std::move(envelope)))
            co_return true;
    } catch (const WrongPasswordException &) {
        co_return false;
    }
    _masterAt = now();
    _pinFailures = 0;
    _masterRequired = false;
    // The vault is open even if the biometric sync fails; the screens must hear of it.
    auto notifyAnyway = qScopeGuard([this] { _notify(); });
    co_await _syncTouchId();
    co_return true;
}

void VaultController::_applyPayload(Payload payload, const KdfParams &kdf) {
    _kdf = kdf;
    _settings = std::move(payload.settings);
    // Sorted already on the worker.
    _setSortedEntries(std::move(payload.entries));
    _status = VaultStatus::unlocked;
    // Freed heap is not handed back here: the trim holds the heap's lock through its whole walk,
    // right when the screens fill in, and every allocation of the UI thread would wait for it.
    // The window hands it back once its switch to the home screen has ended.
}

QCoro::Task<bool> VaultController::_openWith(SecretKey key, VaultEnvelope envelope) {
    std::optional<Payload> opened;
    std::optional<FormatError> damage;
    try {
        opened = co_await openPayload(key, std::move(envelope.sealed));
    } catch (const FormatError &error) {
        damage = error;
    }
    if (damage) {
        // Awaited apart from the throw: g++ 12 destroys temporaries of a co_await expression twice.
        const bool backupExists = co_await _store.backupExists();
        throw DamagedVaultError(*damage, backupExists);
    }
    Payload payload = std::move(*opened);
    // Another unlock finished while this one read: its state may have changed since, and the file
    // read here may be older than that.
    if (_status != VaultStatus::locked) {
        dropPayload(payload);
        co_return false;
    }
    _key = std::move(key);
    _applyPayload(std::move(payload), envelope.kdf);
    co_return true;
}

void VaultController::lock(bool requireMaster) {
    if (_status != VaultStatus::unlocked)
        return;
    // A change that a failed save left only in memory gets one more try before it is dropped.
    if (_unsaved && _nextSaveTicket == _servingSaveTicket)
        _save();
    // Zeroing a large vault's texts takes longer than a frame: a pool thread does it
    // (_setSortedEntries), and the list is empty at once.
    releaseLater(std::exchange(_healthMemo, {}));
    _setSortedEntries({});
    _pinFailures = 0;
    if (_clearClipboard)
        _clearClipboard();
    _status = VaultStatus::locked;
    if (requireMaster)
        _masterRequired = true;
    if (!canQuickUnlock())
        _dropQuickUnlock();
    _notify();
    releaseFreeHeap();
}

QCoro::Task<bool> VaultController::verifyMasterPassword(QString password) {
    if (!_kdf)
        co_return false;
    const SecretKey derived = co_await VaultCrypto::deriveKey(std::move(password), *_kdf);
    co_return !_key.empty() && derived.equals(_key);
}

QCoro::Task<> VaultController::changeMasterPassword(QString newMasterPassword) {
    _refuseIfReadOnly();
    const KdfParams params = _kdfFactory();
    SecretKey key = co_await VaultCrypto::deriveKey(std::move(newMasterPassword), params);
    if (_status != VaultStatus::unlocked)
        co_return;
    // The old key is kept until the file is under the new one: a change that fails leaves the old
    // password in force, in memory as on disk.
    SecretKey oldKey = std::exchange(_key, std::move(key));
    const KdfParams oldKdf = *_kdf;
    const std::optional<DateTime> oldMasterAt = _masterAt;
    _kdf = params;
    _masterAt = now();
    const quint64 newKeyEpoch = ++_keyEpoch;
    try {
        co_await _save(true);
    } catch (const std::exception &) {
        // A lock meanwhile that dropped the key keeps it dropped.
        if (_keyEpoch == newKeyEpoch && !_key.empty())
            _restoreKey(std::move(oldKey), oldKdf, oldMasterAt);
        throw;
    }
    if (_settings.touchIdState)
        co_await _writeTouchBlob();
}

void VaultController::_restoreKey(SecretKey key, const KdfParams &kdf,
                                  const std::optional<DateTime> &masterAt) {
    _abandonedKeyEpoch = _keyEpoch++;
    _key = std::move(key);
    _kdf = kdf;
    _masterAt = masterAt;
    // Saves started during the change were sealed under the abandoned key and will not write;
    // one save of the present state stands in for them.
    if (_status == VaultStatus::unlocked && _nextSaveTicket != _servingSaveTicket)
        _save();
}

QCoro::Task<> VaultController::setCheckUpdates(bool value) {
    if (_status != VaultStatus::unlocked)
        co_return;
    _refuseIfReadOnly();
    _settings = _settings.copyWith({.checkUpdates = value});
    _notify();
    co_await _save();
}

void VaultController::_setEntries(QList<Entry> entries) {
    sortEntries(entries);
    _setSortedEntries(std::move(entries));
}

void VaultController::_setSortedEntries(QList<Entry> entries) {
    // The list given way may hold the last copy of an edited entry's old texts.
    wipeEntriesLater(std::exchange(_entries, std::move(entries)));
    releaseLater(std::exchange(_health, nullptr));
    _judgeInBackground();
}

QCoro::Task<> VaultController::_save(bool rekeyed) {
    // The state of this call, taken now: shared copies of the list and the settings, and a key of
    // its own, so a lock or a change of key meanwhile changes nothing that this save stores.
    QList<Entry> entries = _entries;
    const UnlockSettings settings = _settings;
    const SecretKey key(_key.data(), _key.size());
    const KdfParams kdf = *_kdf;
    const DateTime savedAt = now();
    const quint64 keyEpoch = _keyEpoch;
    // Saves share one temporary file, so they take turns in the order they were started.
    const quint64 ticket = _nextSaveTicket++;
    auto passTurn = qScopeGuard([this] {
        ++_servingSaveTicket;
        emit _saveTurnTaken();
    });

    // Serialising and sealing grow with the vault, so they run on a worker; while the save waits
    // for its turn, only the sealed form is held.
    std::optional<VaultEnvelope> envelope;
    std::exception_ptr sealError;
    auto seal = [&] { return sealPayload(entries, settings, savedAt, key, kdf); };
    try {
        envelope = co_await runOnWorker(seal);
    } catch (...) {
        sealError = std::current_exception();
    }
    // If a lock emptied the list meanwhile, this copy is the last one and its secrets are zeroed.
    wipeEntriesLater(std::move(entries));

    while (_servingSaveTicket != ticket)
        co_await qCoro(this, &VaultController::_saveTurnTaken);
    const auto trimAfter = qScopeGuard([] { releaseFreeHeap(); });
    if (_abandonedKeyEpoch == keyEpoch)
        co_return;
    try {
        if (sealError)
            std::rethrow_exception(sealError);
        _refuseIfReadOnly();
        if (_savedElsewhere)
            throw VaultChangedError();
        // Named, not built in the awaited expression: g++ 12 destroys such temporaries twice.
        VaultStore::Claim claim{_writerLock, _vaultIdentity};
        _vaultIdentity = co_await _store.write(std::move(*envelope), rekeyed, std::move(claim));
        // Saves finish in the order they were sealed, so this one holds every earlier change.
        _unsaved = false;
        _lastSaveFailure = nullptr;
    } catch (const std::exception &error) {
        _unsaved = true;
        _lastSaveFailure = std::current_exception();
        if (dynamic_cast<const VaultChangedError *>(&error))
            _savedElsewhere = true;
        // Callers may have gone (a closed dialog, a lock); the screens still hear of it.
        emit saveFailed(QString::fromUtf8(error.what()));
        throw;
    }
}

// A save still in flight (one started just before a lock) is waited for, so an unlock never opens
// the file it is about to replace.
QCoro::Task<VaultEnvelope> VaultController::_readVault() {
    co_await savesDone();
    std::optional<VaultStore::TrackedRead> read;
    std::optional<FormatError> damage;
    try {
        read = co_await _store.readTracked();
    } catch (const FormatError &error) {
        damage = error;
    }
    if (damage) {
        // Awaited apart from the throw: g++ 12 destroys temporaries of a co_await expression twice.
        const bool backupExists = co_await _store.backupExists();
        throw DamagedVaultError(*damage, backupExists);
    }
    _vaultIdentity = read->identity;
    _savedElsewhere = false;
    co_return std::move(read->envelope);
}

QCoro::Task<> VaultController::savesDone() {
    while (_servingSaveTicket != _nextSaveTicket)
        co_await qCoro(this, &VaultController::_saveTurnTaken);
}

QCoro::Task<> VaultController::_claim() {
    if (_writerLock)
        co_return;
    std::shared_ptr<VaultLock> lock;
    try {
        lock = co_await _store.claim();
    } catch (const VaultLockError &error) {
        // Not held elsewhere: it cannot be taken at all, so this copy may read but not write.
        _readOnlyReason = error.code();
        _openElsewhere = false;
        throw;
    }
    _readOnlyReason.reset();
    _openElsewhere = !lock;
    if (!lock)
        throw VaultInUseError();
    // Kept only once the lone files are safe, so a failure here is tried again by the next claim.
    const QStringList aside = co_await _store.setAsideLoneFiles(now().toQDateTime());
    if (!aside.isEmpty())
        _setAsideFiles = aside;
    _writerLock = std::move(lock);
}

void VaultController::_refuseIfReadOnly() {
    if (!_readOnlyReason)
        return;
    // Screens that showed the change before it was made go back to the stored state.
    _notify();
    emit changeRefused();
    throw VaultReadOnlyError(*_readOnlyReason);
}

} // namespace sepal
