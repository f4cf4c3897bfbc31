#pragma once

#include "core/entry.h"
#include "core/health.h"

#include <QString>

namespace sepal::cli {

// The issue's name in JSON output: "weak", "reused", "old", "breached".
QString issueName(Issue issue);
// The issue in English for people: the window's labels are Indonesian.
QString issueText(Issue issue);

// Text from the vault made safe for a terminal: control characters, which could move the cursor
// or send commands to the terminal, show as "?". Line breaks stay only where asked.
QString shown(const QString &text, bool keepLineBreaks = false);

// The title, and the username in brackets when there is one, for lists and messages.
QString entryName(const Entry &entry);

} // namespace sepal::cli
