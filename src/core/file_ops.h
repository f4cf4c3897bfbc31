#pragma once

#include <QByteArray>
#include <QString>

// Whole-file operations for the vault files. Each failure throws std::runtime_error naming the
// file and the system's reason; a std::system_error with the system's code where there is one.
// Files are created readable by the owner only.
namespace sepal::files {

// Creates the folder and missing parents; the folder itself only for its owner (0700).
void createPrivateDirectory(const QString &path);

QByteArray read(const QString &path);

// Replaces the file's content and waits until it is on the disk.
void writeDurably(const QString &path, const QByteArray &bytes);

void copyDurably(const QString &from, const QString &to);

// Moves `from` over `to` in one step, then makes the rename itself durable.
void replace(const QString &from, const QString &to);

void removeIfExists(const QString &path);

} // namespace sepal::files
