#pragma once

#include "file_ops.h"

#include <QMutex>
#include <QString>

#include <memory>
#include <stdexcept>
#include <system_error>

namespace sepal {

// Another copy of the program holds the vault; this one must not write it.
class VaultInUseError : public std::runtime_error {
public:
    VaultInUseError() : std::runtime_error("The vault is open in another window") {}
};

// The vault lock's file was deleted while this program held it, and another copy of the program
// saved the vault meanwhile: saving now would drop that copy's change.
class VaultChangedError : public std::runtime_error {
public:
    VaultChangedError() : std::runtime_error("The vault was saved by another window meanwhile") {}
};

// The lock cannot be taken at all, as opposed to being held elsewhere: a read-only disk, no right
// to write the folder, a lock file that is a folder, a link or a second name of another file.
// Carries the system's reason; the vault can still be read.
class VaultLockError : public std::system_error {
public:
    VaultLockError(std::error_code code, const std::string &what) : std::system_error(code, what) {}
};

// Only one process writes the vault at a time: an advisory lock on "vault.lock" in the data
// directory, held while any holder in this process keeps it. The kernel drops it when the process
// ends, so a crash never leaves the vault locked.
class VaultLock final {
public:
    // Null when another process holds the lock; any other failure throws VaultLockError.
    // Holders in one process share one lock.
    static std::shared_ptr<VaultLock> tryAcquire(const QString &directory,
                                                 const files::Disk &disk = {});

    enum class Check { held, retaken, heldElsewhere };
    // Whether the lock file at the path is still the one held. One deleted or replaced while the
    // program ran locks nothing, so it is taken again; another process may have it by then.
    Check recheck(const files::Disk &disk = {});

    struct OpenedHere {
        explicit OpenedHere() = default;
    };
    VaultLock(OpenedHere, qintptr handle, QString path) : _handle(handle), _path(std::move(path)) {}
    VaultLock(const VaultLock &) = delete;
    VaultLock &operator=(const VaultLock &) = delete;
    ~VaultLock();

private:
    static std::shared_ptr<VaultLock> _open(const QString &path, const files::Disk &disk);

    QMutex _mutex;
    qintptr _handle;
    const QString _path;
};

} // namespace sepal
