#include "file_ops.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace sepal::files {

namespace {

constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;

std::filesystem::path nativePath(const QString &path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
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

std::error_code lastSystemError() {
    return {errno, std::generic_category()};
}

// A failed QFile call leaves the system's reason in errno; a failure without one keeps Qt's text.
[[noreturn]] void failFile(const QString &what, const QFile &file, int savedErrno) {
    if (savedErrno != 0)
        fail(what, std::error_code(savedErrno, std::generic_category()));
    fail(what, file.errorString());
}

bool syncHandle(int handle) {
#ifdef Q_OS_WIN
    return _commit(handle) == 0;
#else
    return ::fsync(handle) == 0;
#endif
}

// A rename is only durable once the folder that lists it is; Windows has no such step.
void syncDirectoryOf(const QString &path) {
#ifndef Q_OS_WIN
    const QString directory = QFileInfo(path).absolutePath();
    const int handle =
        ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0 || ::fsync(handle) != 0) {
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

} // namespace

void createPrivateDirectory(const QString &path) {
    const std::filesystem::path directory = nativePath(path);
    std::error_code error;
    if (std::filesystem::is_directory(directory, error))
        return;
    const QString what = QStringLiteral("Could not create the folder %1").arg(path);
    if (directory.has_parent_path() &&
        !std::filesystem::is_directory(directory.parent_path(), error)) {
        std::filesystem::create_directories(directory.parent_path(), error);
        if (error)
            fail(what, error);
    }
    if (!std::filesystem::create_directory(directory, error) && error)
        fail(what, error);
    std::filesystem::permissions(directory, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
    if (error)
        fail(what, error);
}

QByteArray read(const QString &path) {
    const QString what = QStringLiteral("Could not read %1").arg(nameOf(path));
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        failFile(what, file, errno);
    QByteArray bytes = file.readAll();
    if (file.error() != QFile::NoError)
        failFile(what, file, errno);
    return bytes;
}

void writeDurably(const QString &path, const QByteArray &bytes) {
    const QString what = QStringLiteral("Could not write %1").arg(nameOf(path));
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly))
        failFile(what, file, errno);
    // An earlier file of that name keeps its permissions on open.
    if (!file.setPermissions(ownerOnly))
        failFile(what, file, errno);
    if (file.write(bytes) != bytes.size() || !file.flush())
        failFile(what, file, errno);
    if (!syncHandle(file.handle()))
        fail(what, lastSystemError());
    file.close();
    if (file.error() != QFile::NoError)
        failFile(what, file, errno);
}

void copyDurably(const QString &from, const QString &to) {
    writeDurably(to, read(from));
}

void replace(const QString &from, const QString &to) {
    std::error_code error;
    std::filesystem::rename(nativePath(from), nativePath(to), error);
    if (error)
        fail(QStringLiteral("Could not replace %1").arg(nameOf(to)), error);
    syncDirectoryOf(to);
}

void removeIfExists(const QString &path) {
    std::error_code error;
    std::filesystem::remove(nativePath(path), error);
    if (error)
        fail(QStringLiteral("Could not delete %1").arg(nameOf(path)), error);
}

} // namespace sepal::files
