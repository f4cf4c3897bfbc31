#pragma once

#include <QString>

namespace sepal::cli {

// What `sepal-cli --help` prints.
QString usageText();
// What `help` prints inside `shell`.
QString shellUsageText();

} // namespace sepal::cli
