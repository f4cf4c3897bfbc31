#pragma once

#include "core/date_time.h"
#include "core/entry.h"

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace sepal {

// Opens the editor over the screen that holds `context`: the new or edited entry, or none when it
// was closed without saving (also when the vault locked meanwhile). `clock` gives the time of the
// new entry or of the edit.
QCoro::Task<std::optional<Entry>> showEntryEditor(QWidget *context,
                                                  std::optional<Entry> entry = std::nullopt,
                                                  Clock clock = systemNow);

} // namespace sepal
