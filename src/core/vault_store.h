#pragma once

#include "crypto.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace sepal {

// The only code that touches the vault file, its ".tmp" and ".bak" companions and the biometric
// key file. Keeps no state between calls; file work runs off the UI thread.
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
    QCoro::Task<> write(VaultEnvelope envelope, bool rekeyed) const;

    QCoro::Task<std::optional<QMap<QString, QString>>> readTouchId() const;
    QCoro::Task<> writeTouchId(QMap<QString, QString> blob) const;
    QCoro::Task<> deleteTouchId() const;

    // Called after each step of `write`; a hook that throws aborts the save there.
    void setFaultHook(FaultHook hook) { _faultHook = std::move(hook); }

private:
    std::function<QString()> _baseDirectory;
    FaultHook _faultHook;
};

} // namespace sepal
