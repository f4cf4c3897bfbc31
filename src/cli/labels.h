#pragma once

#include "core/health.h"

#include <QString>

namespace sepal::cli {

// The issue's name in JSON output: "weak", "reused", "old", "breached".
QString issueName(Issue issue);
// The issue in English for people: the window's labels are Indonesian.
QString issueText(Issue issue);

} // namespace sepal::cli
