#include "vault_lock.h"

#include <QDir>

#include <cerrno>
#include <map>

#ifdef Q_OS_WIN
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <QFile>
#include <QScopeGuard>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sepal {

namespace {

const QString lockName = QStringLiteral("vault.lock");
const std::string couldNotLock = "Could not lock the vault";

// A second handle of this process would find the file locked by the first, so every holder here
// shares one.
QMutex heldMutex;
std::map<QString, std::weak_ptr<VaultLock>> held;

} // namespace

std::shared_ptr<VaultLock> VaultLock::tryAcquire(const QString &directory,
                                                 const files::Disk &disk) {
    const QString path = QDir::cleanPath(QDir(directory).absoluteFilePath(lockName));
    const QMutexLocker locker(&heldMutex);
    std::erase_if(held, [](const auto &item) { return item.second.expired(); });
    std::weak_ptr<VaultLock> &slot = held[path];
    std::shared_ptr<VaultLock> lock = slot.lock();
    if (!lock) {
        lock = _open(path, disk);
        slot = lock;
    }
    return lock;
}

#ifdef Q_OS_WIN

namespace {

// The reasons are errno values, as on POSIX, so that the screens can name them.
[[noreturn]] void fail(std::errc code) {
    throw VaultLockError(std::make_error_code(code), couldNotLock);
}

} // namespace

// Opened through the C runtime, so that tests can stand in a disk that refuses it; a folder in
// the lock file's place would be refused there only as a lack of rights.
std::shared_ptr<VaultLock> VaultLock::_open(const QString &path, const files::Disk &disk) {
    const DWORD attributes = ::GetFileAttributesW(path.toStdWString().c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        fail(std::errc::is_a_directory);
    const int handle =
        disk.open(path, _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (handle < 0)
        throw VaultLockError(std::error_code(errno, std::generic_category()), couldNotLock);
    OVERLAPPED whole{};
    if (!::LockFileEx(reinterpret_cast<HANDLE>(::_get_osfhandle(handle)),
                      LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
        const DWORD code = ::GetLastError();
        ::_close(handle);
        if (code == ERROR_LOCK_VIOLATION)
            return nullptr;
        fail(std::errc::no_lock_available);
    }
    return std::make_shared<VaultLock>(OpenedHere(), handle, path);
}

// The C runtime opens without sharing deletion, so the file cannot go while it is held.
VaultLock::Check VaultLock::recheck(const files::Disk &) {
    return Check::held;
}

VaultLock::~VaultLock() {
    ::_close(int(_handle));
}

#else

namespace {

[[noreturn]] void fail(std::errc code, const std::string &why = {}) {
    throw VaultLockError(std::make_error_code(code),
                         why.empty() ? couldNotLock : couldNotLock + ": " + why);
}

[[noreturn]] void failWithErrno() {
    throw VaultLockError(std::error_code(errno, std::generic_category()), couldNotLock);
}

// A lock file must be a plain file of its own: changing the mode of a second name of another
// file would change that file, and a device or a pipe is not opened at all.
void refuseUnfit(const struct stat &info) {
    if (S_ISDIR(info.st_mode))
        fail(std::errc::is_a_directory);
    if (S_ISLNK(info.st_mode))
        fail(std::errc::too_many_symbolic_link_levels);
    if (!S_ISREG(info.st_mode))
        fail(std::errc::invalid_argument, "vault.lock is not a plain file");
    if (info.st_nlink > 1)
        fail(std::errc::too_many_links, "vault.lock is a second name of another file");
}

// The lock file at the path, locked; -1 when another process holds it.
int openLocked(const QString &path, const files::Disk &disk) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0)
        refuseUnfit(info);
    const int handle =
        disk.open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (handle < 0)
        failWithErrno();
    auto closeUnlessKept = qScopeGuard([handle] { ::close(handle); });
    // Looked at again through the handle: the name may have changed since.
    if (::fstat(handle, &info) != 0)
        failWithErrno();
    refuseUnfit(info);
    // The file holds nothing, so a mode that the file system cannot keep (FAT) does not matter.
    if ((info.st_mode & 0777) != 0600)
        disk.setMode(handle, 0600);
    // flock rather than a record lock: closing some other handle on the file cannot drop it.
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return -1;
        failWithErrno();
    }
    closeUnlessKept.dismiss();
    return handle;
}

} // namespace

std::shared_ptr<VaultLock> VaultLock::_open(const QString &path, const files::Disk &disk) {
    const int handle = openLocked(path, disk);
    if (handle < 0)
        return nullptr;
    return std::make_shared<VaultLock>(OpenedHere(), handle, path);
}

VaultLock::Check VaultLock::recheck(const files::Disk &disk) {
    const QMutexLocker locker(&_mutex);
    struct stat atPath {};
    struct stat heldFile {};
    if (::lstat(QFile::encodeName(_path).constData(), &atPath) == 0 &&
        ::fstat(int(_handle), &heldFile) == 0 && atPath.st_dev == heldFile.st_dev &&
        atPath.st_ino == heldFile.st_ino)
        return Check::held;
    const int handle = openLocked(_path, disk);
    if (handle < 0)
        return Check::heldElsewhere;
    ::close(int(_handle));
    _handle = handle;
    return Check::retaken;
}

VaultLock::~VaultLock() {
    ::close(int(_handle));
}

#endif

} // namespace sepal
