#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace sepal {

// What the command line asks to be printed instead of starting the program: the version for
// "--version" or "-v", the usage for "--help" or "-h". None when the program should start.
std::optional<QString> informationRequested(const QStringList &arguments);

} // namespace sepal
