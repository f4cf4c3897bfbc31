#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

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

// Opens a file as the system's `open` does: the handle, or -1 with errno set. Tests stand in a
// disk that is read-only or that the user may not write.
using OpenCall = std::function<int(const QString &path, int flags, unsigned mode)>;
int systemOpen(const QString &path, int flags, unsigned mode);

// Sets the mode of an open file or folder: 0, or -1 with errno set. Tests stand in a file system
// that keeps no modes, as FAT.
using ModeCall = std::function<int(int handle, unsigned mode)>;
int systemSetMode(int handle, unsigned mode);

// How the vault files reach the disk.
struct Disk {
    WriteCall write = systemWrite;
    LinkCall link = systemLink;
    OpenCall open = systemOpen;
    ModeCall setMode = systemSetMode;
};

// Creates the folder and missing parents; the folder itself, also when it already existed, only
// for its owner (0700). A file system without modes (FAT) keeps the folder as it is.
void createPrivateDirectory(const QString &path, const Disk &disk = {});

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

// Tells one version of a file from another: a save puts a new file in place, and a change
// made in place changes its size or time.
struct FileIdentity {
    quint64 device = 0;
    quint64 node = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    bool operator==(const FileIdentity &) const = default;
};
// None when nothing is at the path; links are followed.
std::optional<FileIdentity> identityOf(const QString &path);

// Waits until what was written through the open handle is on the disk; false when it is not.
bool syncHandle(int handle);

// The file a path finally names once every symbolic link on it is followed, also when that file
// does not exist yet; the path itself when it is no link.
QString followLinks(const QString &path);

} // namespace sepal::files
