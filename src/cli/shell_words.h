#pragma once

#include <QString>
#include <QStringList>

namespace sepal::cli {

// A shell line split into words as a POSIX shell splits it: blanks separate, '...' keeps
// everything, "..." keeps all but \" and \\, a backslash outside quotes keeps the next
// character. A usage error for a quote left open.
QStringList shellWords(const QString &line);

} // namespace sepal::cli
