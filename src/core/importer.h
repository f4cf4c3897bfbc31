#pragma once

#include "date_time.h"
#include "entry.h"
#include "format_error.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace sepal {

// Rows of fields read from CSV text. Every field's characters live in one buffer, so reading a
// large export costs a few allocations rather than one per field.
class CsvTable {
public:
    qsizetype rowCount() const { return qsizetype(_rowEnds.size()); }
    qsizetype fieldCount(qsizetype row) const { return _rowEnds[row] - firstField(row); }
    // The empty text when the row has no such field.
    QStringView field(qsizetype row, qsizetype column) const;
    QList<QStringList> toList() const;

private:
    friend class CsvReader;
    qsizetype firstField(qsizetype row) const { return row == 0 ? 0 : _rowEnds[row - 1]; }

    QString _text;
    std::vector<qsizetype> _fieldEnds; // offset in _text after each field
    std::vector<qsizetype> _rowEnds;   // index in _fieldEnds after each row's last field
};

// Splits CSV text into rows of fields. Only the comma separates; fields are not trimmed; a
// quote may open anywhere in a field; line ends inside quotes are kept as written; blank lines
// give no row. Never fails.
CsvTable parseCsv(QStringView text);

struct ImportPreview {
    QList<Entry> entries; // in file order
    int duplicates = 0;
    int withoutPassword = 0;
    // Imported rows whose two-factor secret could not be read; they come without it.
    int unreadableTotp = 0;
};

// New entries from a browser or password-manager export, leaving out rows without a password
// and logins that `current` or an earlier row already holds. Throws FormatError "Empty file" or
// "No password column".
ImportPreview previewImport(QStringView text, const QList<Entry> &current,
                            DateTime now = systemNow());

} // namespace sepal
