#pragma once

#include "context.h"

#include "core/password_tools.h"

#include <QCoro/QCoroTask>

namespace sepal::cli {

// Each command checks its own arguments first, then does its work; failures are thrown as
// CliError (or the core's own errors) and end the program with their exit code.

// Reading commands: no lock, --json.
QCoro::Task<> listEntries(const Context &context);
QCoro::Task<> showEntry(const Context &context);
QCoro::Task<> showHealth(const Context &context);
// The current two-factor code; with --watch, every second until Ctrl+C.
QCoro::Task<> showTotp(const Context &context);
// Needs a display: the one command that uses Qt Gui.
QCoro::Task<> copyToClipboard(const Context &context);

// Writing commands: the one-writer lock, the controller's saves.
QCoro::Task<> initVault(const Context &context);
QCoro::Task<> addEntry(const Context &context);
QCoro::Task<> editEntry(const Context &context);
QCoro::Task<> removeEntry(const Context &context);
QCoro::Task<> toggleFavorite(const Context &context);
QCoro::Task<> checkBreaches(const Context &context);

QCoro::Task<> importCsv(const Context &context);
QCoro::Task<> exportCsv(const Context &context);

// No vault needed.
QCoro::Task<> generatePasswordCommand(const Context &context);
QCoro::Task<> generatePassphraseCommand(const Context &context);
QCoro::Task<> estimatePassword(const Context &context);

// One unlock, then commands line by line.
QCoro::Task<> runShell(const Context &context);

// The generator options --length, --no-upper, --no-digits, --no-symbols and --exclude.
PasswordOptions passwordOptions(const Arguments &arguments);
// The names of those options, for the commands that take them.
QStringList passwordOptionNames();

} // namespace sepal::cli
