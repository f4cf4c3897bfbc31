#pragma once

#include <QString>

#include <memory>
#include <stdexcept>

namespace sepal {

// Another copy of the program holds the vault; this one must not write it.
class VaultInUseError : public std::runtime_error {
public:
    VaultInUseError() : std::runtime_error("The vault is open in another window") {}
};

// Only one process writes the vault at a time: an advisory lock on "vault.lock" in the data
// directory, held while any holder in this process keeps it. The kernel drops it when the process
// ends, so a crash never leaves the vault locked.
class VaultLock final {
public:
    // Null when another process holds the lock; any other failure throws std::runtime_error.
    // Holders in one process share one lock.
    static std::shared_ptr<VaultLock> tryAcquire(const QString &directory);

    struct OpenedHere {
        explicit OpenedHere() = default;
    };
    VaultLock(OpenedHere, qintptr handle) : _handle(handle) {}
    VaultLock(const VaultLock &) = delete;
    VaultLock &operator=(const VaultLock &) = delete;
    ~VaultLock();

private:
    static std::shared_ptr<VaultLock> _open(const QString &path);

    qintptr _handle;
};

} // namespace sepal
