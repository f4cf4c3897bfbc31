#include "commands.h"

#include "command_runner.h"
#include "shell_words.h"
#include "terminal.h"
#include "vault_access.h"

#include "core/wipe.h"

namespace sepal::cli {

namespace {

// As the window locks itself after five minutes without input.
constexpr int idleLimitMs = 5 * 60 * 1000;

void wipeWords(QStringList &words) {
    for (QString &word : words)
        wipe(word);
    words.clear();
}

} // namespace

QCoro::Task<> runShell(const Context &context) {
    context.arguments.check({QStringLiteral("password-stdin")}, 0, 0, {});
    // The key zeroes itself when the session goes, at every way out of this command.
    const std::unique_ptr<Session> session = co_await startSession(context);
    const bool interactive = stdinIsTerminal();
    if (interactive)
        printErr(QStringLiteral("Vault unlocked. \"help\" lists the commands; \"exit\", Ctrl+D or "
                                "5 minutes without input end the shell.\n"));
    int lastExit = exitOk;
    for (;;) {
        if (interactive)
            printErr(QStringLiteral("sepal> "));
        if (!waitForStdin(idleLimitMs)) {
            printErr(QStringLiteral("\nNo input for 5 minutes: the shell ends and forgets the "
                                    "vault.\n"));
            break;
        }
        std::optional<QString> line = readStdinLine();
        if (!line) {
            if (interactive)
                printErr(QStringLiteral("\n"));
            break;
        }
        auto wipeLine = wipeOnExit(*line);
        QStringList words;
        try {
            words = shellWords(*line);
        } catch (const CliError &error) {
            lastExit = report(error.code(), QString::fromUtf8(error.what()));
            continue;
        }
        if (words.isEmpty())
            continue;
        if (words.size() == 1 &&
            (words.first() == QStringLiteral("exit") || words.first() == QStringLiteral("quit"))) {
            wipeWords(words);
            break;
        }
        lastExit = runCommandLine(words, session.get(), context.directory);
        wipeWords(words);
    }
    if (lastExit != exitOk)
        throw CliError(ExitCode(lastExit), QStringLiteral("the last command failed"));
}

} // namespace sepal::cli
