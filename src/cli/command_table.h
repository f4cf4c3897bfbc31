#pragma once

#include "context.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <span>

namespace sepal::cli {

using Handler = QCoro::Task<> (*)(const Context &);

// One command of sepal-cli: what runs it and what `help COMMAND` says of it.
struct Command {
    const char *name;
    Handler run;
    const char *synopsis; // after "sepal-cli "
    const char *help;     // what it does and its options, one line each
    // A command that can run inside `shell`, on the shell's unlocked vault.
    bool inShell = true;
};

std::span<const Command> commandTable();
// None for a name no command has.
const Command *findCommand(const QString &name);
// What `sepal-cli help NAME` and `sepal-cli NAME --help` print.
QString commandHelp(const Command &command);

} // namespace sepal::cli
