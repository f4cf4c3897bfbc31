#pragma once

#include "date_time.h"
#include "entry.h"
#include "importer.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <stdexcept>

namespace sepal {

// The export file could not be read at all (gone, no permission); the message names the file
// and the system's reason.
class FileReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file larger than any export of logins: exports of thousands of them stay under 10 MB, and
// reading a larger file whole would take many times its size in memory.
class ImportTooLargeError : public FileReadError {
public:
    using FileReadError::FileReadError;
};
inline constexpr qint64 maxImportBytes = 64 * 1024 * 1024;

// Reads a CSV export, decodes it strictly as UTF-8 and previews it against `current`, on a
// worker: a large export never stalls the UI thread. Only a plain file is read (never a pipe or
// a device, which could block the read for good), and only up to maxImportBytes. Throws
// FileReadError when the file cannot be read, ImportTooLargeError before reading a larger file,
// FormatError for text that is not UTF-8 and for the importer's format errors.
QCoro::Task<ImportPreview> previewImportFile(QString path, QList<Entry> current, DateTime now);

// Overwrites the file's bytes with zeros, flushes them to the disk, then removes the file; on a
// worker. Throws std::runtime_error when the file cannot be removed (gone, locked, no right to
// delete).
QCoro::Task<> eraseFile(QString path);

} // namespace sepal
