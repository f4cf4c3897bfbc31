#include "arguments.h"
#include "cli_error.h"
#include "commands.h"
#include "context.h"
#include "terminal.h"
#include "usage.h"

#include "core/app_info.h"
#include "core/process_hardening.h"
#include "core/vault_lock.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <exception>
#include <map>

using namespace sepal;
using namespace sepal::cli;

namespace {

using Handler = QCoro::Task<> (*)(const Context &);

const std::map<QString, Handler> handlers = {
    {QStringLiteral("init"), initVault},
    {QStringLiteral("ls"), listEntries},
    {QStringLiteral("show"), showEntry},
    {QStringLiteral("add"), addEntry},
    {QStringLiteral("edit"), editEntry},
    {QStringLiteral("rm"), removeEntry},
    {QStringLiteral("fav"), toggleFavorite},
    {QStringLiteral("generate"), generatePasswordCommand},
    {QStringLiteral("passphrase"), generatePassphraseCommand},
    {QStringLiteral("import"), importCsv},
    {QStringLiteral("export"), exportCsv},
    {QStringLiteral("health"), showHealth},
    {QStringLiteral("breaches"), checkBreaches},
};

int report(ExitCode code, const QString &message) {
    printErr(QStringLiteral("sepal-cli: ") + message + u'\n');
    return code;
}

// Runs the command to its end; every failure becomes its message and exit code here, so the
// event loop always ends.
QCoro::Task<> runGuarded(Handler handler, const Context &context, int *exitCode) {
    try {
        co_await handler(context);
        *exitCode = exitOk;
    } catch (const CliError &error) {
        *exitCode = report(error.code(), QString::fromUtf8(error.what()));
    } catch (const VaultInUseError &) {
        *exitCode = report(exitFailure, QStringLiteral("the vault is open in sepal or another "
                                                       "sepal-cli; nothing was changed"));
    } catch (const std::exception &error) {
        *exitCode = report(exitFailure, QString::fromUtf8(error.what()));
    }
}

int run(const QStringList &argumentList) {
    Arguments arguments;
    try {
        arguments = Arguments::parse(argumentList);
    } catch (const CliError &error) {
        return report(error.code(), QString::fromUtf8(error.what()));
    }
    const QString &command = arguments.command();
    if (arguments.has(QStringLiteral("help")) || command == QStringLiteral("help")) {
        printOut(usageText());
        return exitOk;
    }
    if (arguments.has(QStringLiteral("version"))) {
        printOut(QStringLiteral("sepal-cli %1\n").arg(programVersion()));
        return exitOk;
    }
    if (command.isEmpty()) {
        printErr(QStringLiteral("Usage: sepal-cli [--data-dir DIR] COMMAND [OPTIONS]\n"
                                "\"sepal-cli --help\" lists the commands.\n"));
        return exitUsage;
    }
    if (command == QStringLiteral("change-master") || command == QStringLiteral("pin"))
        return report(exitUsage, QStringLiteral("%1 is only available in the sepal window "
                                                "(Keamanan)")
                                     .arg(command));
    const auto found = handlers.find(command);
    if (found == handlers.end())
        return report(exitUsage,
                      QStringLiteral("unknown command \"%1\"; see sepal-cli --help").arg(command));
    const Context context = Context::from(std::move(arguments));
    int exitCode = exitFailure;
    QCoro::waitFor(runGuarded(found->second, context, &exitCode));
    return exitCode;
}

} // namespace

int main(int argc, char *argv[]) {
    hardenProcess();
    QCoreApplication application(argc, argv);
    // The same names as the window, so both find the same data directory.
    QCoreApplication::setOrganizationName(QStringLiteral("Lumewright"));
    QCoreApplication::setApplicationName(QStringLiteral("sepal"));
    QCoreApplication::setApplicationVersion(programVersion());
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return run(arguments);
}
