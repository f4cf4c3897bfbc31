#include "arguments.h"
#include "command_runner.h"
#include "secret_clipboard.h"
#include "terminal.h"

#include "core/app_info.h"
#include "core/process_hardening.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

using namespace sepal;
using namespace sepal::cli;

namespace {

// `clip`, and `shell` for the clip commands inside it, need a display; every other command runs
// without one and never loads Qt Gui's platform.
bool wantsDisplay(int argc, char *argv[]) {
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words.append(QString::fromLocal8Bit(argv[i]));
    try {
        const Arguments arguments = Arguments::parse(words);
        const QString &command = arguments.command();
        return !arguments.has(QStringLiteral("help")) &&
               (command == QStringLiteral("clip") || command == QStringLiteral("shell"));
    } catch (const CliError &) {
        return false;
    }
}

} // namespace

int main(int argc, char *argv[]) {
    hardenProcess();
    keepLineEnds();
    const Utf8Console utf8Console;
    std::unique_ptr<QCoreApplication> application;
    if (wantsDisplay(argc, argv) && prepareDisplay())
        application = std::make_unique<QGuiApplication>(argc, argv);
    else
        application = std::make_unique<QCoreApplication>(argc, argv);
    // The same names as the window, so both find the same data directory.
    QCoreApplication::setOrganizationName(QStringLiteral("Lumewright"));
    QCoreApplication::setApplicationName(QStringLiteral("sepal"));
    QCoreApplication::setApplicationVersion(programVersion());
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return runCommandLine(arguments);
}
