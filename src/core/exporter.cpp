/*
 * Turns a list of entries into CSV text and writes it to a file that must not exist yet.
 * exportFile moves its arguments into a job for a worker, where exportCsv builds the text, the
 * text becomes UTF-8 and writeNewFile stores it. Both buffers are wiped when the job ends, also
 * when it throws.
 */
#include "exporter.h"

#include "file_ops.h"
#include "wipe.h"
#include "worker.h"

#include <QFile>
#include <QFileInfo>

namespace sepal {

namespace {

// Quotes inside a quoted field are doubled: a"b is written as "a""b", while a plain ab goes out as
// it is.
void appendField(QString &out, const QString &field) {
    const bool quoted = field.contains(u',') || field.contains(u'"') || field.contains(u'\n') ||
                        field.contains(u'\r');
    if (!quoted) {
        out += field;
        return;
    }
    out += u'"';
    for (const QChar c : field) {
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
}

void writeNewFile(const QString &path, const QByteArray &bytes) {
    const QString name = QFileInfo(path).fileName();
    const auto fail = [&name](const QString &reason) {
        throw ExportError(QStringLiteral("Could not write %1: %2").arg(name, reason).toStdString());
    };
    // Exclusive creation: an existing file or link at the path is refused, not followed.
    QFile file(path);
    // exists() follows links and is false for one whose target is missing, so isSymLink() is asked
    // too.
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
        fail(QStringLiteral("it already exists"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        fail(file.errorString());
    // The order matters: flush() hands Qt's buffer to the system, and only then can the sync cover
    // all the bytes.
    const bool written =
        file.write(bytes) == bytes.size() && file.flush() && files::syncHandle(file.handle());
    if (!written) {
        // Taken before close() and remove(), which may reset the file's error.
        const QString reason = file.errorString();
        file.close();
        file.remove();
        fail(reason);
    }
}

} // namespace

QString exportCsv(const QList<Entry> &entries) {
    // Reserved once at its largest (every character a doubled quote), so growing leaves no
    // copies of the passwords behind in freed memory.
    qsizetype room = 64;
    for (const Entry &entry : entries)
        room += 2 * (entry.title.size() + entry.url.size() + entry.username.size() +
                     entry.password.size() + entry.notes.size() + entry.totp.size()) +
                16;
    QString out;
    out.reserve(room);
    out += QStringLiteral("title,url,username,password,notes,totp\n");
    for (const Entry &entry : entries) {
        for (const QString *field : {&entry.title, &entry.url, &entry.username, &entry.password,
                                     &entry.notes, &entry.totp}) {
            if (field != &entry.title)
                out += u',';
            appendField(out, *field);
        }
        out += u'\n';
    }
    return out;
}

QCoro::Task<> exportFile(QString path, QList<Entry> entries) {
    auto work = [path = std::move(path), entries = std::move(entries)] {
        QString text = exportCsv(entries);
        // Declared after its buffer, so it runs before the buffer is destroyed.
        auto wipeText = wipeOnExit(text);
        QByteArray bytes = text.toUtf8();
        auto wipeBytes = wipeOnExit(bytes);
        writeNewFile(path, bytes);
    };
    co_await runOnWorker(std::move(work));
}

} // namespace sepal
