#pragma once

#include "core/entry.h"

#include <QList>
#include <QString>

namespace sepal::cli {

// The entry that NAME names: its ID, its title (without regard to case) or TITLE/USERNAME. No
// match, or a name that fits several entries (a shared title, a title that is also another
// entry's ID), is an error that lists them: never a guess.
const Entry &findEntry(const QList<Entry> &entries, const QString &name);

} // namespace sepal::cli
