/*
 * File operations that report failure by throwing, mostly with the system's error code kept, and
 * that make written data last through a crash. writeDurably creates a fresh file, writes, syncs
 * and closes it; replace then renames such a file over its target and flushes the folder. Opening,
 * mode changes, linking and writing can be passed in by the caller through Disk or WriteCall, and
 * the system functions here have matching forms. Error codes live in errno, so they are read
 * before any further call can change them.
 */
#include "file_ops.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#include <qt_windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sepal::files {

namespace {

constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;

// Windows paths go through wide characters; elsewhere QFile's own encoding is used, so that both
// libraries name the same file.
std::filesystem::path nativePath(const QString &path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

QString qtPath(const std::filesystem::path &path) {
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.wstring());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
#endif
}

QString nameOf(const QString &path) {
    return QFileInfo(path).fileName();
}

[[noreturn]] void fail(const QString &what, const QString &reason) {
    throw std::runtime_error(QStringLiteral("%1: %2").arg(what, reason).toStdString());
}

// Keeps the system's error code, so that the screens can tell the user what to do about it.
[[noreturn]] void fail(const QString &what, const std::error_code &error) {
    throw std::system_error(error, what.toStdString());
}

// Call it straight after the failed call, as any later one may overwrite errno.
std::error_code lastSystemError() {
    return {errno, std::generic_category()};
}

// Before a QFile call whose failure is to name the system's reason.
void clearSystemError() {
    // A successful call need not reset errno, so without this an older failure could be reported
    // as the reason for the next one.
    errno = 0;
#ifdef Q_OS_WIN
    SetLastError(ERROR_SUCCESS);
#endif
}

// A failed QFile call leaves the system's reason in errno (on Windows, where Qt calls the Win32
// API, in the thread's last error); a failure without one keeps Qt's text.
[[noreturn]] void failFile(const QString &what, const QFile &file, int savedErrno) {
#ifdef Q_OS_WIN
    // Read first, before building the message can change it.
    const DWORD lastError = GetLastError();
#endif
    if (savedErrno != 0)
        fail(what, std::error_code(savedErrno, std::generic_category()));
#ifdef Q_OS_WIN
    if (lastError != ERROR_SUCCESS)
        fail(what, std::error_code(int(lastError), std::system_category()));
#endif
    fail(what, file.errorString());
}

} // namespace

bool syncHandle(int handle) {
#ifdef Q_OS_WIN
    return _commit(handle) == 0;
#else
    return ::fsync(handle) == 0;
#endif
}

namespace {

#ifdef Q_OS_WIN

void makeFolderPrivate(const QString &path, const QString &what, const Disk &) {
    const std::filesystem::path directory = nativePath(path);
    std::error_code error;
    const auto status = std::filesystem::status(directory, error);
    if (error)
        fail(what, error);
    if (status.permissions() == std::filesystem::perms::owner_all)
        return;
    std::filesystem::permissions(directory, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
    if (error)
        fail(QStringLiteral("Could not make the folder %1 private").arg(path), error);
}

#else

// A file system that keeps no modes (FAT) refuses to change those of a folder that is the user's
// own; there is nothing to make private there.
void makeFolderPrivate(const QString &path, const QString &what, const Disk &disk) {
    // One handle serves both the check and the change, so they concern the same folder even if the
    // path is renamed in between. O_DIRECTORY makes the open fail on anything but a folder.
    const int handle = disk.open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (handle < 0)
        fail(what, lastSystemError());
    const auto closeHandle = qScopeGuard([handle] { ::close(handle); });
    struct stat info {};
    if (::fstat(handle, &info) != 0)
        fail(what, lastSystemError());
    // The mask drops the file type and keeps the permission, set-id and sticky bits: 040700
    // becomes 0700 and needs no change, while 040755 becomes 0755 and goes on to setMode.
    if ((info.st_mode & 07777) == 0700 || disk.setMode(handle, 0700) == 0)
        return;
    // Saved at once, since geteuid, the message and the closing guard all come later.
    const int code = errno;
    if ((code == EPERM || code == ENOSYS || code == EOPNOTSUPP) && info.st_uid == ::geteuid())
        return;
    fail(QStringLiteral("Could not make the folder %1 private").arg(path),
         std::error_code(code, std::generic_category()));
}

#endif

} // namespace

void createPrivateDirectory(const QString &path, const Disk &disk) {
    const std::filesystem::path directory = nativePath(path);
    const QString what = QStringLiteral("Could not create the folder %1").arg(path);
    std::error_code error;
    if (!std::filesystem::is_directory(directory, error)) {
        // Missing parents get the default modes; only the last folder is made private. For /a/b/c
        // that is c, not a or b.
        if (directory.has_parent_path() &&
            !std::filesystem::is_directory(directory.parent_path(), error)) {
            std::filesystem::create_directories(directory.parent_path(), error);
            if (error)
                fail(what, error);
        }
        // False without an error is no failure: the folder may have appeared since the check
        // above.
        if (!std::filesystem::create_directory(directory, error) && error)
            fail(what, error);
    }
    // A folder made earlier by hand or by another program may be open to others.
    makeFolderPrivate(path, what, disk);
}

QByteArray read(const QString &path) {
    const QString what = QStringLiteral("Could not read %1").arg(nameOf(path));
    QFile file(path);
    clearSystemError();
    if (!file.open(QIODevice::ReadOnly))
        failFile(what, file, errno);
    QByteArray bytes = file.readAll();
    // readAll returns what it got even when it fails midway, so only the error state tells a
    // cut-off read from a short or empty file.
    if (file.error() != QFile::NoError)
        failFile(what, file, errno);
    return bytes;
}

int systemOpen(const QString &path, int flags, unsigned mode) {
#ifdef Q_OS_WIN
    return ::_wopen(path.toStdWString().c_str(), flags, int(mode));
#else
    // A signal may interrupt the open before it finishes; only then is it tried again.
    int handle = -1;
    do
        handle = ::open(QFile::encodeName(path).constData(), flags, mode_t(mode));
    while (handle < 0 && errno == EINTR);
    return handle;
#endif
}

int systemSetMode(int handle, unsigned mode) {
#ifdef Q_OS_WIN
    // Reports success without doing anything, so callers need no case for Windows.
    Q_UNUSED(handle);
    Q_UNUSED(mode);
    return 0;
#else
    return ::fchmod(handle, mode_t(mode));
#endif
}

qint64 systemWrite(int handle, const char *data, qint64 size) {
#ifdef Q_OS_WIN
    // _write takes an unsigned count and returns an int, so one call is limited to 1 << 30 bytes.
    // The loop in writeDurably sends the rest.
    return ::_write(handle, data, unsigned(qMin<qint64>(size, 1 << 30)));
#else
    return ::write(handle, data, size_t(size));
#endif
}

bool systemLink(const QString &from, const QString &to) {
    std::error_code error;
    std::filesystem::create_hard_link(nativePath(from), nativePath(to), error);
    return !error;
}

void writeDurably(const QString &path, const QByteArray &bytes, const WriteCall &write) {
    writeDurably(
        path, [&bytes](const auto &put) { put(bytes); }, write);
}

// The caller's content function receives `put` and may call it many times, each piece following
// the last. The new name itself is not flushed to the folder here; replace does that for its
// target.
void writeDurably(const QString &path, const Content &content, const WriteCall &write) {
    const QString what = QStringLiteral("Could not write %1").arg(nameOf(path));
    // Always a new file: one left behind may be a second name of another file, or a link, and
    // writing into it would change that file.
    std::error_code removal;
    // symlink_status looks at the link itself: a link to a folder is removed below like any other
    // link, but a real folder is refused, since remove would delete an empty one.
    if (std::filesystem::is_directory(std::filesystem::symlink_status(nativePath(path), removal)))
        fail(what, std::make_error_code(std::errc::is_a_directory));
    std::filesystem::remove(nativePath(path), removal);
    if (removal)
        fail(what, removal);
    QFile file(path);
    clearSystemError();
    // The bytes go to the handle through `write`, past QFile, so QFile must hold no buffer of its
    // own. NewOnly fails if something took the name after the removal.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered, ownerOnly))
        failFile(what, file, errno);
    const auto failRemoving = [&](const std::error_code &reason) {
        file.close();
        std::error_code ignored;
        std::filesystem::remove(nativePath(path), ignored);
        // A reason of zero would make an exception that says success, so it becomes a general I/O
        // error.
        fail(what, reason ? reason : std::make_error_code(std::errc::io_error));
    };
    // A write may take only part of the bytes; the next one then tells why (a full disk).
    content([&](QByteArrayView piece) {
        // With 10 bytes and a write that takes 4, the next call starts at byte 4 with 6 left. An
        // empty piece makes no call.
        const char *next = piece.data();
        qint64 left = piece.size();
        while (left > 0) {
            // A write that fails without setting errno then gives zero, and so the general I/O
            // error, not a leftover code.
            errno = 0;
            const qint64 written = write(file.handle(), next, left);
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                failRemoving(lastSystemError());
            // Without this, a write that keeps taking nothing would loop forever.
            if (written == 0)
                failRemoving(std::make_error_code(std::errc::no_space_on_device));
            next += written;
            left -= written;
        }
    });
    if (!syncHandle(file.handle()))
        failRemoving(lastSystemError());
    // Closing can still report a failed write, so it counts as part of the write.
    errno = 0;
    file.close();
    if (file.error() != QFile::NoError)
        failRemoving(lastSystemError());
}

void copyDurably(const QString &from, const QString &to, const WriteCall &write) {
    // The source is read whole before the target is removed, so an unreadable source leaves the
    // target as it was.
    writeDurably(to, read(from), write);
}

void linkOrCopy(const QString &from, const QString &to, const Disk &disk) {
    // Whatever stops the link, such as an existing target or a file system without hard links,
    // leads to a copy, which replaces the target.
    if (!disk.link(from, to)) {
        copyDurably(from, to, disk.write);
        return;
    }
    // A file put in place by hand may be open to others; the linked name must not be.
    std::error_code error;
    // Both names are one file, so this changes the mode seen through `from` as well.
    std::filesystem::permissions(
        nativePath(to), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        std::filesystem::perm_options::replace, error);
    if (error) {
        std::error_code ignored;
        // Takes away only the new name; the file stays under `from`.
        std::filesystem::remove(nativePath(to), ignored);
        fail(QStringLiteral("Could not write %1").arg(nameOf(to)), error);
    }
}

void renameOver(const QString &from, const QString &to) {
    std::error_code error;
    std::filesystem::rename(nativePath(from), nativePath(to), error);
    if (error)
        fail(QStringLiteral("Could not replace %1").arg(nameOf(to)), error);
}

// A rename is only durable once the folder that lists it is; Windows has no such step.
void syncFolderOf(const QString &path) {
#ifndef Q_OS_WIN
    // A bare file name resolves to the current folder.
    const QString directory = QFileInfo(path).absolutePath();
    const int handle =
        ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0 || ::fsync(handle) != 0) {
        // Taken before the close below, which may change errno.
        const std::error_code reason = lastSystemError();
        if (handle >= 0)
            ::close(handle);
        fail(QStringLiteral("Could not flush the folder %1").arg(directory), reason);
    }
    ::close(handle);
#else
    Q_UNUSED(path);
#endif
}

void replace(const QString &from, const QString &to) {
    // The rename comes first, because the flush must cover the changed listing. If the flush
    // throws, the target has already been replaced.
    renameOver(from, to);
    syncFolderOf(to);
}

void removeIfExists(const QString &path) {
    std::error_code error;
    // A missing file sets no error, so it counts as deleted.
    std::filesystem::remove(nativePath(path), error);
    if (error)
        fail(QStringLiteral("Could not delete %1").arg(nameOf(path)), error);
}

bool sameFile(const QString &first, const QString &second) {
    std::error_code error;
    // Links are followed and hard links count as the same file. If either path can't be examined,
    // the answer is false.
    return std::filesystem::equivalent(nativePath(first), nativePath(second), error) && !error;
}

std::optional<FileIdentity> identityOf(const QString &path) {
#ifdef Q_OS_WIN
    std::error_code error;
    const auto size = std::filesystem::file_size(nativePath(path), error);
    if (error)
        return std::nullopt;
    const auto modified = std::filesystem::last_write_time(nativePath(path), error);
    if (error)
        return std::nullopt;
    // Device and node are not set on Windows, so there only size and time tell files apart.
    return FileIdentity{.size = qint64(size),
                        .modifiedNs = qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                 modified.time_since_epoch())
                                                 .count())};
#else
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    // The time is joined into one number: 5 s and 20 ns give 5000000020. stat follows links, so
    // this describes the target.
    return FileIdentity{.device = quint64(info.st_dev),
                        .node = quint64(info.st_ino),
                        .size = qint64(info.st_size),
                        .modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 +
                                      qint64(info.st_mtim.tv_nsec)};
#endif
}

QString followLinks(const QString &path) {
    // As many hops as the kernel itself follows before it gives up.
    constexpr int maxHops = 40;
    std::filesystem::path current = nativePath(path);
    for (int hop = 0; hop < maxHops; ++hop) {
        std::error_code error;
        // A path that does not exist is no link either, so a dangling link yields the path it
        // points to, without an error.
        if (!std::filesystem::is_symlink(current, error))
            return qtPath(current.lexically_normal());
        const std::filesystem::path target = std::filesystem::read_symlink(current, error);
        if (error)
            fail(QStringLiteral("Could not follow the link %1").arg(nameOf(path)), error);
        // A relative target counts from the folder that holds the link: /a/link pointing to ../b/f
        // becomes /a/../b/f, returned as /b/f.
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    // Reached when links point at each other in a circle.
    fail(QStringLiteral("Could not follow the link %1").arg(nameOf(path)),
         std::make_error_code(std::errc::too_many_symbolic_link_levels));
}

} // namespace sepal::files
