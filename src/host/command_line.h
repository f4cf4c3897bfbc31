#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace sepal {

// What the command line asks to be printed instead of starting the program: the version for
// "--version" or "-v", the usage for "--help" or "-h". None when the program should start.
std::optional<QString> informationRequested(const QStringList &arguments);

// Exit code for an option that the program does not know, as the usage says.
inline constexpr int unknownOptionExitCode = 2;

// What to say of the first argument after the program's path that is not one of the program's
// options (the toolkit's own are taken out before); none when every one is known.
std::optional<QString> unknownOption(const QStringList &arguments);

} // namespace sepal
