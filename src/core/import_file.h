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

// Reads a CSV export, decodes it strictly as UTF-8 and previews it against `current`, on a
// worker: a large export never stalls the UI thread. Throws FileReadError when the file cannot
// be read, FormatError for text that is not UTF-8 and for the importer's format errors.
QCoro::Task<ImportPreview> previewImportFile(QString path, QList<Entry> current, DateTime now);

// Overwrites the file's bytes with zeros, flushes them to the disk, then removes the file; on a
// worker. Throws std::runtime_error when the file cannot be removed (gone, locked, no right to
// delete).
QCoro::Task<> eraseFile(QString path);

} // namespace sepal
