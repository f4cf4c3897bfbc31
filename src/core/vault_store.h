#pragma once

#include "crypto.h"
#include "file_ops.h"
#include "vault_lock.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QMap>
#include <QString>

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
    // Every file is at every instant its old or its new complete content. With `rekeyed`, a
    // failure leaves the vault file as it was, so the old master password still opens it.
    QCoro::Task<> write(VaultEnvelope envelope, bool rekeyed) const;

    // Makes the directory private and takes the one-writer lock; none while another process
    // holds it.
    QCoro::Task<std::shared_ptr<VaultLock>> claim() const;
    // A backup without its vault file belongs to an earlier vault that a new one must not
    // overwrite: it is renamed aside with the time in its name. Gives the new path.
    QCoro::Task<std::optional<QString>> setAsideLoneBackup(QDateTime now) const;

    QCoro::Task<std::optional<QMap<QString, QString>>> readTouchId() const;
    QCoro::Task<> writeTouchId(QMap<QString, QString> blob) const;
    QCoro::Task<> deleteTouchId() const;

    // Called after each step of `write`; a hook that throws aborts the save there.
    void setFaultHook(FaultHook hook) { _faultHook = std::move(hook); }
    // Every write to a file goes through this call.
    void setWriteCall(files::WriteCall write) { _disk.write = std::move(write); }
    // Every second name for a file is made through this call.
    void setLinkCall(files::LinkCall link) { _disk.link = std::move(link); }

private:
    std::function<QString()> _baseDirectory;
    FaultHook _faultHook;
    files::Disk _disk;
};

} // namespace sepal
