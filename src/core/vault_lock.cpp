#include "vault_lock.h"

#include <QDir>
#include <QMutex>

#include <cerrno>
#include <map>
#include <system_error>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sepal {

namespace {

const QString lockName = QStringLiteral("vault.lock");

[[noreturn]] void fail(int code) {
    throw std::runtime_error("Could not lock the vault: " + std::system_category().message(code));
}

// A second handle of this process would find the file locked by the first, so every holder here
// shares one.
QMutex heldMutex;
std::map<QString, std::weak_ptr<VaultLock>> held;

} // namespace

std::shared_ptr<VaultLock> VaultLock::tryAcquire(const QString &directory) {
    const QString path = QDir::cleanPath(QDir(directory).absoluteFilePath(lockName));
    const QMutexLocker locker(&heldMutex);
    std::erase_if(held, [](const auto &item) { return item.second.expired(); });
    std::weak_ptr<VaultLock> &slot = held[path];
    std::shared_ptr<VaultLock> lock = slot.lock();
    if (!lock) {
        lock = _open(path);
        slot = lock;
    }
    return lock;
}

#ifdef Q_OS_WIN

std::shared_ptr<VaultLock> VaultLock::_open(const QString &path) {
    HANDLE handle = ::CreateFileW(path.toStdWString().c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        fail(int(::GetLastError()));
    OVERLAPPED whole{};
    if (!::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                      &whole)) {
        const DWORD code = ::GetLastError();
        ::CloseHandle(handle);
        if (code == ERROR_LOCK_VIOLATION)
            return nullptr;
        fail(int(code));
    }
    return std::make_shared<VaultLock>(OpenedHere(), reinterpret_cast<qintptr>(handle));
}

VaultLock::~VaultLock() {
    ::CloseHandle(reinterpret_cast<HANDLE>(_handle));
}

#else

std::shared_ptr<VaultLock> VaultLock::_open(const QString &path) {
    const int handle = ::open(QFile::encodeName(path).constData(),
                              O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (handle < 0)
        fail(errno);
    // flock rather than a record lock: closing some other handle on the file cannot drop it.
    if (::fchmod(handle, 0600) != 0 || ::flock(handle, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        ::close(handle);
        if (code == EWOULDBLOCK)
            return nullptr;
        fail(code);
    }
    return std::make_shared<VaultLock>(OpenedHere(), handle);
}

VaultLock::~VaultLock() {
    ::close(int(_handle));
}

#endif

} // namespace sepal
