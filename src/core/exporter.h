#pragma once

#include "entry.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <stdexcept>

namespace sepal {

// The export could not be written; the message names the file and the reason.
class ExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The logins as CSV under the header "title,url,username,password,notes,totp", the column names the
// importer reads, so an export imported into an empty vault gives the same logins. Fields that
// hold a comma, a quote or a line end are quoted.
QString exportCsv(const QList<Entry> &entries);

// Writes the CSV to a new file that only its owner may read, on a worker. Never replaces
// anything at `path` (a file, a link): ExportError instead. A failed write leaves no file.
QCoro::Task<> exportFile(QString path, QList<Entry> entries);

} // namespace sepal
