#pragma once

#include <QByteArray>
#include <QByteArrayView>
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

// Gives the file at `from` the second name `to`: false when the file system cannot, as FAT and
// some network shares cannot. Tests stand in such a file system.
using LinkCall = std::function<bool(const QString &from, const QString &to)>;
bool systemLink(const QString &from, const QString &to);

// How the vault files reach the disk.
struct Disk {
    WriteCall write = systemWrite;
    LinkCall link = systemLink;
};

// Creates the folder and missing parents; the folder itself, also when it already existed, only
// for its owner (0700).
void createPrivateDirectory(const QString &path);

QByteArray read(const QString &path);

// Writes a new file in place of any file of that name and waits until it is on the disk. A file cut
// short by a failure is removed, so a full disk is not left fuller.
void writeDurably(const QString &path, const QByteArray &bytes,
                  const WriteCall &write = systemWrite);
// The same for content that hands its bytes to `put` piece by piece.
using Content = std::function<void(const std::function<void(QByteArrayView)> &put)>;
void writeDurably(const QString &path, const Content &content,
                  const WriteCall &write = systemWrite);

void copyDurably(const QString &from, const QString &to, const WriteCall &write = systemWrite);

// Makes `to` a file with the content of `from`, only for its owner: a second name for the same
// file where the disk allows it, since that writes nothing; else a durable copy. `to` must not
// exist.
void linkOrCopy(const QString &from, const QString &to, const Disk &disk);

// Moves `from` over `to` in one step, then makes the rename itself durable.
void replace(const QString &from, const QString &to);
// The two halves of `replace`.
void renameOver(const QString &from, const QString &to);
void syncFolderOf(const QString &path);

void removeIfExists(const QString &path);

// Whether both paths name one existing file.
bool sameFile(const QString &first, const QString &second);

// Waits until what was written through the open handle is on the disk; false when it is not.
bool syncHandle(int handle);

// The file a path finally names once every symbolic link on it is followed, also when that file
// does not exist yet; the path itself when it is no link.
QString followLinks(const QString &path);

} // namespace sepal::files
