#pragma once

#include "crypto.h"
#include "file_ops.h"
#include "vault_lock.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace sepal {

// The only code that touches the vault file, its ".tmp" and ".bak" companions and the biometric
// key file. Keeps no state between calls; file work runs off the UI thread. When "vault.tesk" is a
// symbolic link, the file it names is saved in place, with its companions beside it.
class VaultStore {
public:
    // The steps of a save, in order, for tests that cut a save short between them.
    enum class WriteStep { directoryReady, tempWritten, backupCopied, renamed, done };
    using FaultHook = std::function<void(WriteStep)>;

    // By default the per-user application data directory.
    explicit VaultStore(std::function<QString()> baseDirectory);
    VaultStore() : VaultStore(defaultDirectory) {}

    static QString defaultDirectory();

    QString directory() const { return _baseDirectory(); }
    QString vaultPath() const;

    QCoro::Task<bool> exists() const;
    QCoro::Task<VaultEnvelope> read() const;
    // The envelope and which version of the file it came from.
    struct TrackedRead {
        VaultEnvelope envelope;
        std::optional<files::FileIdentity> identity;
    };
    QCoro::Task<TrackedRead> readTracked() const;
    // The key derivation's parameters as the start of the vault file gives them, read alone
    // (none when they are not there: VaultEnvelope::kdfFromStart), and the file's size.
    struct Start {
        std::optional<KdfParams> kdf;
        qint64 fileBytes = 0;
    };
    QCoro::Task<Start> readStart() const;
    QCoro::Task<bool> backupExists() const;
    // The lock a writer holds and the version of the vault file it last read or wrote.
    struct Claim {
        std::shared_ptr<VaultLock> lock;
        std::optional<files::FileIdentity> known;
    };
    // Every file is at every instant its old or its new complete content. With `rekeyed`, a
    // failure leaves the vault file as it was, so the old master password still opens it. Gives
    // the version of the vault file now in place.
    // With a claim, nothing is written when another process holds the lock now
    // (VaultInUseError), or when the lock's file had gone and the vault is no longer the version
    // known (VaultChangedError); a lock file that went is taken again.
    QCoro::Task<std::optional<files::FileIdentity>> write(VaultEnvelope envelope, bool rekeyed,
                                                          Claim claim = {}) const;

    // Makes the directory private and takes the one-writer lock; none while another process
    // holds it. Throws VaultLockError when neither can be done.
    QCoro::Task<std::shared_ptr<VaultLock>> claim() const;
    // A backup or temporary file without its vault file belongs to an earlier vault that a new
    // one must not overwrite: each is renamed aside with the time in its name. Gives the new
    // paths.
    QCoro::Task<QStringList> setAsideLoneFiles(QDateTime now) const;

    QCoro::Task<std::optional<QMap<QString, QString>>> readTouchId() const;
    QCoro::Task<> writeTouchId(QMap<QString, QString> blob) const;
    QCoro::Task<> deleteTouchId() const;

    // Called after each step of `write`; a hook that throws aborts the save there.
    void setFaultHook(FaultHook hook) { _faultHook = std::move(hook); }
    // Every write to a file goes through this call.
    void setWriteCall(files::WriteCall write) { _disk.write = std::move(write); }
    // Every second name for a file is made through this call.
    void setLinkCall(files::LinkCall link) { _disk.link = std::move(link); }
    // Files and folders are opened and made private through these calls.
    void setOpenCall(files::OpenCall open) { _disk.open = std::move(open); }
    void setModeCall(files::ModeCall setMode) { _disk.setMode = std::move(setMode); }

private:
    std::function<QString()> _baseDirectory;
    FaultHook _faultHook;
    files::Disk _disk;
};

} // namespace sepal
