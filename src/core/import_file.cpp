#include "import_file.h"

#include "file_ops.h"

#include "crypto.h"
#include "wipe.h"
#include "worker.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sepal {

namespace {

QString readFailure(const QString &path, const QString &reason) {
    return QStringLiteral("Could not read %1: %2").arg(QFileInfo(path).fileName(), reason);
}

[[noreturn]] void failToRead(const QString &path, const QString &reason) {
    throw FileReadError(readFailure(path, reason).toStdString());
}

[[noreturn]] void failTooLarge(const QString &path) {
    throw ImportTooLargeError(
        readFailure(path, QStringLiteral("larger than %1 bytes").arg(maxImportBytes))
            .toStdString());
}

// Opened without waiting for a writer, so that a pipe cannot hold the read; anything but a plain
// file is refused before a byte is read.
bool openPlainFile(QFile &file, const QString &path) {
#ifdef Q_OS_WIN
    if (!QFileInfo(path).isFile())
        failToRead(path, QStringLiteral("not a plain file"));
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly);
#else
    int handle = -1;
    do
        handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (handle < 0 && errno == EINTR);
    if (handle < 0)
        failToRead(path, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info {};
    if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(handle);
        failToRead(path, QStringLiteral("not a plain file"));
    }
    return file.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
#endif
}

QByteArray readWhole(const QString &path) {
    QFile file;
    if (!openPlainFile(file, path))
        failToRead(path, file.errorString());
    if (file.size() > maxImportBytes)
        failTooLarge(path);
    QByteArray bytes = file.readAll();
    if (file.error() != QFile::NoError)
        failToRead(path, file.errorString());
    return bytes;
}

QString decodeStrictly(const QByteArray &bytes) {
    // Stateless: a sequence cut off at the end of the file is an error too, not held back.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        wipe(text);
        throw FormatError("Not UTF-8 text");
    }
    return text;
}

// Zeroes the content in place. On journaling file systems and SSDs the old blocks may survive
// elsewhere (journal, copy-on-write, wear levelling), so this is a best effort that only makes
// the plain text much harder to recover than a bare unlink would.
void overwriteWithZeros(const QString &path) {
    const QFileInfo info(path);
    // A link's target is not the file that was picked; devices and pipes are not overwritten.
    if (info.isSymLink() || !info.isFile())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return;
    const QByteArray zeros(64 * 1024, '\0');
    qint64 left = file.size();
    while (left > 0) {
        const qint64 chunk = qMin<qint64>(left, zeros.size());
        if (file.write(zeros.constData(), chunk) != chunk)
            return;
        left -= chunk;
    }
    if (file.flush())
        files::syncHandle(file.handle());
}

} // namespace

QCoro::Task<ImportPreview> previewImportFile(QString path, QList<Entry> current, DateTime now) {
    auto work = [path = std::move(path), current = std::move(current), now] {
        QByteArray bytes = readWhole(path);
        auto wipeBytes = wipeOnExit(bytes);
        QString text = decodeStrictly(bytes);
        auto wipeText = wipeOnExit(text);
        return previewImport(text, current, now);
    };
    co_return co_await runOnWorker(std::move(work));
}

QCoro::Task<> eraseFile(QString path) {
    auto work = [path = std::move(path)] {
        overwriteWithZeros(path);
        QFile file(path);
        if (!file.remove())
            throw std::runtime_error(QStringLiteral("Could not delete %1: %2")
                                         .arg(QFileInfo(path).fileName(), file.errorString())
                                         .toStdString());
    };
    co_await runOnWorker(std::move(work));
}

} // namespace sepal
