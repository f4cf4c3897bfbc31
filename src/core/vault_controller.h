#pragma once

#include "breach.h"
#include "clipboard_guard.h"
#include "crypto.h"
#include "date_time.h"
#include "entry.h"
#include "health.h"
#include "vault_lock.h"
#include "vault_payload.h"
#include "vault_store.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

namespace sepal {

enum class VaultStatus { loading, needsSetup, locked, unlocked };

// A change to a vault that was opened without its lock; carries why the lock could not be taken.
class VaultReadOnlyError : public std::system_error {
public:
    explicit VaultReadOnlyError(std::error_code reason)
        : std::system_error(reason, "The vault can only be read") {}
};

// The vault file does not hold a vault that opens; says whether its backup is there to fall back
// on.
class DamagedVaultError : public FormatError {
public:
    DamagedVaultError(const FormatError &error, bool backupExists)
        : FormatError(error.what()), _backupExists(backupExists) {}
    bool backupExists() const { return _backupExists; }

private:
    bool _backupExists;
};
enum class PinResult { ok, wrong, lockedOut, unavailable };
enum class TouchIdResult { ok, cancelled, fingerprintsChanged, unavailable };

// What the controller is built on; tests replace the directory, the clock and the Argon2
// parameters of new keys.
struct VaultControllerOptions {
    VaultStore store = {};
    Clock clock = systemNow;
    std::function<KdfParams()> kdfFactory = KdfParams::generate;
    // Starts clearing a copied secret from the clipboard; called by every lock.
    std::function<void()> clearClipboard = [] { ClipboardGuard::clearNow(); };
    // The Pwned Passwords range service that checkBreaches asks.
    BreachLookup breachLookup = BreachLookup();
};

// The one owner of vault state for the whole run. Screens read it and call its operations;
// `changed` tells them to rebuild. Only the controller writes the vault.
class VaultController final : public QObject {
    Q_OBJECT
public:
    static constexpr int maxPinFailures = 3;
    static constexpr qint64 quickUnlockWindowUsecs = 24 * usecsPerHour;
    static constexpr qint64 touchIdWindowUsecs = 7 * usecsPerDay;
    // From this many entries on, an entry operation builds its new list on a worker.
    static constexpr qsizetype listOnWorkerFrom = 2000;

    explicit VaultController(VaultControllerOptions options = {}, QObject *parent = nullptr);
    ~VaultController() override;

    VaultStatus status() const { return _status; }
    const QList<Entry> &entries() const { return _entries; }
    const UnlockSettings &settings() const { return _settings; }
    int pinFailures() const { return _pinFailures; }
    bool touchIdWasReset() const { return _touchIdWasReset; }
    void clearTouchIdWasReset() { _touchIdWasReset = false; }
    DateTime now() const { return _clock(); }
    const VaultStore &store() const { return _store; }
    // Another copy of the program held the vault when this one last tried to take it; `create`
    // and the unlocks then fail with VaultInUseError and write nothing.
    bool openElsewhere() const { return _openElsewhere; }
    // Where a backup or temporary file that belonged to no vault file was moved at start-up, so
    // a new vault does not overwrite it.
    const QStringList &setAsideFiles() const { return _setAsideFiles; }
    // Why the vault lock could not be taken (not: is held elsewhere) when this copy last tried.
    // An open vault can then be read, and every change is refused with VaultReadOnlyError.
    const std::optional<std::error_code> &readOnlyReason() const { return _readOnlyReason; }
    // Why the last save did not reach the disk; none after a save that did.
    std::exception_ptr lastSaveFailure() const { return _lastSaveFailure; }

    // Start-up, setup, unlock, lock and save.
    QCoro::Task<> init();
    QCoro::Task<> create(QString masterPassword);
    [[nodiscard]] QCoro::Task<bool> unlock(QString masterPassword);
    // The same with a key derived earlier from the master password under `kdf` (a terminal
    // session that unlocks once); false when it does not open the vault or the file's key
    // parameters have changed since.
    [[nodiscard]] QCoro::Task<bool> unlockWithKey(const SecretKey &key, KdfParams kdf);
    void lock(bool requireMaster = false);
    [[nodiscard]] QCoro::Task<bool> verifyMasterPassword(QString password);
    QCoro::Task<> changeMasterPassword(QString newMasterPassword);
    QCoro::Task<> setCheckUpdates(bool value);

    // Entry operations.
    std::optional<Entry> byId(const std::optional<QString> &id) const;
    // Ends once every save started so far has ended, whether it succeeded or not.
    QCoro::Task<> savesDone();
    QCoro::Task<> upsert(Entry entry);
    QCoro::Task<> remove(QString id);
    QCoro::Task<> toggleFavorite(QString id);
    QCoro::Task<> addAll(QList<Entry> entries);

    // Quick unlock with a PIN.
    bool canQuickUnlock() const;
    [[nodiscard]] QCoro::Task<PinResult> unlockWithPin(QString pin);
    [[nodiscard]] static bool isPinAcceptable(const QString &pin);
    QCoro::Task<> setPin(QString pin);
    QCoro::Task<> removePin();

    // Biometric unlock.
    bool canUseTouchId() const;
    bool touchIdNeedsMaster() const;
    [[nodiscard]] QCoro::Task<TouchIdResult> unlockWithTouchId();

    // Health report, cached until the entries change.
    // A copy (cheap: shared data), so a caller may keep it across a wait that changes the list.
    HealthReport health();
    // The report once it is judged; none while a worker is still judging the present list.
    std::optional<HealthReport> judgedHealth() const;

    // Breach lookup of every distinct password.
    // Only one runs at a time: a call while one runs follows it, with its progress so far.
    QCoro::Task<> checkBreaches(std::function<void(int done, int total)> onProgress = {});
    // Passwords looked up so far and in all, while a check runs.
    const std::optional<std::pair<int, int>> &breachCheckProgress() const {
        return _breachProgress;
    }

signals:
    void changed();
    // The report of the present list is ready: judged on a worker after each change, while
    // anything listens to this signal.
    void healthJudged();
    // A save did not reach the disk; the change stays in memory and the next save stores it.
    void saveFailed(const QString &message);
    // A change was refused because the vault may only be read (readOnlyReason); nothing changed.
    void changeRefused();

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    void _notify() { emit changed(); }
    using Payload = VaultPayload;
    void _applyPayload(Payload payload, const KdfParams &kdf);
    // False when the vault was opened another way while this key was tried; nothing changes then.
    QCoro::Task<bool> _openWith(SecretKey key, VaultEnvelope envelope);
    // The rest of an unlock by the master password or its key: false for a wrong key.
    QCoro::Task<bool> _openWithMasterKey(SecretKey key, VaultEnvelope envelope);
    QCoro::Task<> _claim();
    QCoro::Task<> _checkBreaches(std::function<void(int done, int total)> onProgress);
    // Throws VaultReadOnlyError, and tells the screens, when the vault may only be read.
    void _refuseIfReadOnly();
    QCoro::Task<VaultEnvelope> _readVault();
    void _restoreKey(SecretKey key, const KdfParams &kdf, const std::optional<DateTime> &masterAt);
    QCoro::Task<> _save(bool rekeyed = false);
    void _setEntries(QList<Entry> entries);
    // A change makes the next list from the present one, which it leaves as it is.
    using ListChange = std::function<QList<Entry>(const QList<Entry> &)>;
    QCoro::Task<std::optional<QList<Entry>>> _nextList(ListChange change);
    // The next list from a change, shown and saved; nothing when a lock came first.
    QCoro::Task<> _change(ListChange change);
    // For a list in the order of sortEntries already: sorting a large vault for every edit would
    // stall the screen.
    void _setSortedEntries(QList<Entry> entries);

    static QByteArray _hashPin(const QString &pin, const QByteArray &salt);
    QCoro::Task<bool> _quickOpen();
    void _dropQuickUnlock();

    QCoro::Task<> _syncTouchId();
    QCoro::Task<> _writeTouchBlob();
    QCoro::Task<> _invalidateTouchId(QMap<QString, QString> blob);
    QCoro::Task<> _dropDamagedTouchId();

    VaultStatus _status = VaultStatus::loading;
    QList<Entry> _entries;
    UnlockSettings _settings;
    int _pinFailures = 0;
    bool _touchIdWasReset = false;

    VaultStore _store;
    std::shared_ptr<VaultLock> _writerLock;
    bool _openElsewhere = false;
    QStringList _setAsideFiles;
    std::optional<std::error_code> _readOnlyReason;
    // The version of the vault file last read or written here.
    std::optional<files::FileIdentity> _vaultIdentity;
    // Another copy saved the vault while this one held no lock; nothing is saved until the
    // vault is read again, so that copy's change is never overwritten.
    bool _savedElsewhere = false;
    std::optional<std::pair<int, int>> _breachProgress;
    std::exception_ptr _breachFailure;
    std::exception_ptr _lastSaveFailure;
    Clock _clock;
    std::function<KdfParams()> _kdfFactory;
    std::function<void()> _clearClipboard;
    BreachLookup _breachLookup;
    SecretKey _key;
    std::optional<KdfParams> _kdf;
    std::optional<DateTime> _masterAt;
    bool _masterRequired = false;
    std::optional<QMap<QString, QString>> _touchBlob;
    std::shared_ptr<const HealthReport> _health;
    HealthMemo _healthMemo;
    quint64 _healthTicket = 0;
    // The ticket of the list whose judging began last.
    quint64 _judgingFor = 0;
    QCoro::Task<> _judgeInBackground();

    // Saves write one after another, each the state of its own call.
    quint64 _nextSaveTicket = 0;
    quint64 _servingSaveTicket = 0;
    // The last save failed, so the file lacks changes that only memory holds.
    bool _unsaved = false;
    // Counts the keys the vault has had; saves sealed under a key whose change of master password
    // failed do not write.
    quint64 _keyEpoch = 0;
    std::optional<quint64> _abandonedKeyEpoch;

signals:
    // Internal: a save finished and the next one may write.
    void _saveTurnTaken();
    // Internal: the running breach check looked up one more password, or ended.
    void _breachProgressed(int done, int total);
    void _breachCheckEnded();
};

} // namespace sepal
