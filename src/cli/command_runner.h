#pragma once

#include "cli_error.h"
#include "command_table.h"

#include <QStringList>

namespace sepal::cli {

// Prints "sepal-cli: " and the message on standard error; gives the code.
int report(ExitCode code, const QString &message);

// Runs one command line, given without the program's name, to its end: help, the command or
// its failure's message. Gives the exit code. `session` is the shell's unlocked vault, if any;
// InputIdle passes through to it.
int runCommandLine(const QStringList &words, Session *session = nullptr,
                   const QString &directory = {});

} // namespace sepal::cli
