#pragma once

#include <QString>

namespace sepal::cli {

// What `sepal-cli --help` prints.
QString usageText();

} // namespace sepal::cli
