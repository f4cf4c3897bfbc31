#include "import_file.h"

#include "file_ops.h"

#include "crypto.h"
#include "wipe.h"
#include "worker.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace sepal {

namespace {

QByteArray readWhole(const QString &path) {
    const QString name = QFileInfo(path).fileName();
    const auto fail = [&name](const QString &reason) {
        throw FileReadError(
            QStringLiteral("Could not read %1: %2").arg(name, reason).toStdString());
    };
    if (QFileInfo(path).isDir())
        fail(QStringLiteral("it is a folder"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFile::NoError)
        fail(file.errorString());
    return bytes;
}

QString decodeStrictly(const QByteArray &bytes) {
    // Stateless: a sequence cut off at the end of the file is an error too, not held back.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        auto wipe = wipeOnExit(text);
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
