#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace sepal {

// Splits CSV text into rows of fields. Only the comma separates; fields are not trimmed; a
// quote may open anywhere in a field; line ends inside quotes are kept as written; blank lines
// give no row. Never fails.
QList<QStringList> parseCsv(QStringView text);

} // namespace sepal
