#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Whole-file operations for the vault files. Each failure throws std::runtime_error naming the
// file and the system's reason; a std::system_error with the system's code where there is one.
// Files are created readable by the owner only.
namespace sepal::files {

// One write call on an open file: the bytes written, or -1 with errno set. Tests stand in a disk
// that fills up.
using WriteCall = std::function<qint64(int handle, const char *data, qint64 size)>;
qint64 systemWrite(int handle, const char *data, qint64 size);

// Creates the folder and missing parents; the folder itself, also when it already existed, only
// for its owner (0700).
void createPrivateDirectory(const QString &path);

QByteArray read(const QString &path);

// Replaces the file's content and waits until it is on the disk. A file cut short by a failure
// is removed, so a full disk is not left fuller.
void writeDurably(const QString &path, const QByteArray &bytes,
                  const WriteCall &write = systemWrite);

void copyDurably(const QString &from, const QString &to, const WriteCall &write = systemWrite);

// Moves `from` over `to` in one step, then makes the rename itself durable.
void replace(const QString &from, const QString &to);
// The two halves of `replace`.
void renameOver(const QString &from, const QString &to);
void syncFolderOf(const QString &path);

void removeIfExists(const QString &path);

// Waits until what was written through the open handle is on the disk; false when it is not.
bool syncHandle(int handle);

// The file a path finally names once every symbolic link on it is followed, also when that file
// does not exist yet; the path itself when it is no link.
QString followLinks(const QString &path);

} // namespace sepal::files
