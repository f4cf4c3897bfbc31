/*
 * Runs commands line by line from standard input against one unlocked session. The shell command
 * opens the session and passes it to the loop, which reads a line, splits it into words and hands
 * them to runCommandLine. The loop keeps the status of the last line that ran, and a status other
 * than success becomes the error of the whole shell. Lines and words are wiped after use, the
 * session key when the loop is left.
 */
#include "commands.h"

#include "command_runner.h"
#include "shell_loop.h"
#include "shell_words.h"
#include "terminal.h"
#include "vault_access.h"

#include "core/wipe.h"

#include <QScopeGuard>

namespace sepal::cli {

namespace {

// Each word is wiped before the list is emptied; clear() alone would free the texts without
// overwriting them.
void wipeWords(QStringList &words) {
    for (QString &word : words)
        wipe(word);
    words.clear();
}

// One line of the shell: its exit status, or none when it ends the shell.
std::optional<int> runLine(const QString &line, Session &session, const QString &directory) {
    QStringList words;
    try {
        words = shellWords(line);
    } catch (const CliError &error) {
        return report(error.code(), QString::fromUtf8(error.what()));
    }
    // Set up after the split: when shellWords throws, the assignment never happened and the list
    // is still empty.
    auto wipeAll = qScopeGuard([&words] { wipeWords(words); });
    if (words.size() == 1 &&
        (words.first() == QStringLiteral("exit") || words.first() == QStringLiteral("quit")))
        return std::nullopt;
    if (words.isEmpty())
        return exitOk;
    return runCommandLine(words, &session, directory);
}

} // namespace

int runShellCommands(Session &session, const QString &directory, const IdleLimit &limit) {
    const auto forget = qScopeGuard([&session] { session.key.wipe(); });
    const bool interactive = stdinIsTerminal();
    if (interactive)
        printErr(QStringLiteral("Vault unlocked. \"help\" lists the commands; \"exit\", Ctrl+D or "
                                "%1 without input end the shell.\n")
                     .arg(limit.named));
    const InputIdleLimit idle(limit.length);
    int lastExit = exitOk;
    bool atPrompt = true;
    try {
        for (;;) {
            if (interactive)
                printErr(QStringLiteral("sepal> "));
            // True while the shell waits for a line of its own. Running out of time here keeps the
            // status of the last command; inside a command it becomes exitFailure, even if the
            // command before succeeded.
            atPrompt = true;
            std::optional<QString> line = readStdinLine();
            if (!line) {
                if (interactive)
                    printErr(QStringLiteral("\n"));
                break;
            }
            auto wipeLine = wipeOnExit(*line);
            atPrompt = false;
            const std::optional<int> status = runLine(*line, session, directory);
            if (!status)
                break;
            lastExit = *status;
        }
    } catch (const InputIdle &) {
        printErr(QStringLiteral("\nNo input for %1: the shell ends and forgets the vault.\n")
                     .arg(limit.named));
        // The command that waited for its input did not finish.
        if (!atPrompt)
            lastExit = exitFailure;
    }
    return lastExit;
}

QCoro::Task<> runShell(const Context &context) {
    context.arguments.check({QStringLiteral("password-stdin")}, 0, 0, {});
    // The key zeroes itself when the session goes, at every way out of this command.
    const std::unique_ptr<Session> session = co_await startSession(context);
    // As the window locks itself after five minutes without input.
    const IdleLimit windowIdleLimit{std::chrono::minutes(5), QStringLiteral("5 minutes")};
    const int lastExit = runShellCommands(*session, context.directory, windowIdleLimit);
    // The coroutine returns no value, so the status travels as an error: a last status of 2 leaves
    // here as a CliError with code 2.
    if (lastExit != exitOk)
        throw CliError(ExitCode(lastExit), QStringLiteral("the last command failed"));
}

} // namespace sepal::cli
