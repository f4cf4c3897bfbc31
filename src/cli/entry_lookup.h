#pragma once

#include "core/entry.h"

#include <QList>
#include <QString>

namespace sepal::cli {

// The entry that NAME|ID names: the one whose id it is, else the one whose title equals it
// without regard to case. No match, or a title that several entries share, is an error that
// lists them: never a guess.
const Entry &findEntry(const QList<Entry> &entries, const QString &nameOrId);

} // namespace sepal::cli
