/*
 * Turns the words of one command line into a running command and an exit status, both for a single
 * call and for a line of the shell. Help, version and usage mistakes are answered before a context
 * is built. Other commands run as a coroutine that is waited for here, with their errors turned
 * into messages and codes. The idle limit is the exception and is passed on to the caller.
 */
#include "command_runner.h"

#include "terminal.h"
#include "usage.h"

#include "core/app_info.h"
#include "core/vault_lock.h"

#include <exception>

namespace sepal::cli {

namespace {

// Every failure becomes its message and exit code here, so the event loop always ends. The
// shell's idle limit is kept for the shell, which ends on it.
QCoro::Task<> runGuarded(const Command &command, const Context &context, int *exitCode,
                         std::exception_ptr *idle) {
    // The outcome leaves through the two pointers: either the exit code is set or the idle
    // exception is stored. Handlers are tried in order, so the general one has to stay last.
    try {
        co_await command.run(context);
        *exitCode = exitOk;
    } catch (const InputIdle &) {
        *idle = std::current_exception();
    } catch (const CliError &error) {
        *exitCode = report(error.code(), QString::fromUtf8(error.what()));
    } catch (const VaultInUseError &) {
        *exitCode = report(exitFailure, QStringLiteral("the vault is open in sepal or another "
                                                       "sepal-cli; nothing was changed"));
    } catch (const std::exception &error) {
        *exitCode = report(exitFailure, QString::fromUtf8(error.what()));
    }
}

int unknownCommand(const QString &name) {
    return report(exitUsage,
                  QStringLiteral("unknown command \"%1\"; see sepal-cli --help").arg(name));
}

// `help`, `help COMMAND`, `COMMAND --help`.
int printHelp(const QString &name, bool inShell) {
    // No name means the general list, which differs inside the shell.
    if (name.isEmpty()) {
        printOut(inShell ? shellUsageText() : usageText());
        return exitOk;
    }
    const Command *command = findCommand(name);
    if (!command)
        return unknownCommand(name);
    printOut(commandHelp(*command));
    return exitOk;
}

} // namespace

// Returns the code it was given, so that a caller can print and leave in one statement.
int report(ExitCode code, const QString &message) {
    printErr(QStringLiteral("sepal-cli: ") + message + u'\n');
    return code;
}

int runCommandLine(const QStringList &words, Session *session, const QString &directory) {
    Arguments arguments;
    try {
        arguments = Arguments::parse(words);
    } catch (const CliError &error) {
        return report(error.code(), QString::fromUtf8(error.what()));
    }
    const QString &name = arguments.command();
    // value(0) yields an empty text when there is no operand, so plain "help" prints the list
    // instead of reading past the end.
    if (name == QStringLiteral("help"))
        return printHelp(arguments.operands().value(0), session);
    if (arguments.has(QStringLiteral("help")))
        return printHelp(name, session);
    // Stands before the test for a missing command, because --version is valid alone.
    if (arguments.has(QStringLiteral("version"))) {
        printOut(QStringLiteral("sepal-cli %1\n").arg(programVersion()));
        return exitOk;
    }
    if (name.isEmpty()) {
        printErr(QStringLiteral("Usage: sepal-cli [--data-dir DIR] COMMAND [OPTIONS]\n"
                                "\"sepal-cli --help\" lists the commands.\n"));
        return exitUsage;
    }
    // Caught before the lookup, so these names get a pointer to the window and not the "unknown
    // command" message.
    if (name == QStringLiteral("change-master") || name == QStringLiteral("pin"))
        return report(exitUsage, QStringLiteral("%1 is only available in the sepal window "
                                                "(Keamanan)")
                                     .arg(name));
    const Command *command = findCommand(name);
    if (!command)
        return unknownCommand(name);
    if (session) {
        if (!command->inShell)
            return report(exitUsage,
                          QStringLiteral("%1 is not available inside the shell").arg(name));
        // The shell's session is already open, so these options would come too late for a single
        // line.
        for (const QString &option : {QStringLiteral("data-dir"), QStringLiteral("password-stdin")})
            if (arguments.has(option))
                return report(exitUsage,
                              QStringLiteral("--%1 is given to the shell itself").arg(option));
    }
    Context context = Context::from(std::move(arguments));
    if (session) {
        // Such a command would read the lines that follow it in the shell as its data.
        if (context.dataOnStdin())
            return report(exitUsage, QStringLiteral("standard input holds the shell's commands; "
                                                    "run %1 outside the shell")
                                         .arg(name));
        context.directory = directory;
        context.session = session;
    }
    int exitCode = exitFailure;
    std::exception_ptr idle;
    // waitFor runs the event loop until the coroutine has finished, so the references and pointers
    // to these locals stay valid throughout.
    QCoro::waitFor(runGuarded(*command, context, &exitCode, &idle));
    // Rethrown only after the loop has ended; runShellCommands catches it and closes the shell.
    if (idle)
        std::rethrow_exception(idle);
    return exitCode;
}

} // namespace sepal::cli
