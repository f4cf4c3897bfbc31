#pragma once

#include "core/date_time.h"
#include "core/entry.h"

#include <QByteArray>
#include <QList>

namespace sepal::cli {

// New entries from one JSON object or a list of them, in the form `show --json` prints plus a
// "password" text; other members (an ID, times, counts) are ignored. Texts are trimmed as the
// editor trims them, except the notes. A failure names the entry by its place in the list; the
// bytes are zeroed.
QList<Entry> entriesFromJson(QByteArray bytes, DateTime now);

} // namespace sepal::cli
