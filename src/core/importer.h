#pragma once

#include "date_time.h"
#include "entry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace sepal {

// Splits CSV text into rows of fields. Only the comma separates; fields are not trimmed; a
// quote may open anywhere in a field; line ends inside quotes are kept as written; blank lines
// give no row. Never fails.
QList<QStringList> parseCsv(QStringView text);

struct ImportPreview {
    QList<Entry> entries; // in file order
    int duplicates = 0;
    int withoutPassword = 0;
};

// New entries from a browser or password-manager export, leaving out rows without a password
// and logins that `current` or an earlier row already holds. Throws FormatError "Empty file" or
// "No password column".
ImportPreview previewImport(QStringView text, const QList<Entry> &current,
                            DateTime now = systemNow());

} // namespace sepal
