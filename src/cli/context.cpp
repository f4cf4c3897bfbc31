/*
 * Turns parsed arguments into what a command works with: the data directory, a store on it, and
 * the answers to where secrets and data are read from.
 */
#include "context.h"

#include "session.h"
#include "terminal.h"

#include <QDir>

namespace sepal::cli {

// The directory is worked out before the arguments are moved from. A relative --data-dir becomes
// absolute against the current directory.
Context Context::from(Arguments arguments) {
    const std::optional<QString> dataDir = arguments.value(QStringLiteral("data-dir"));
    QString directory = dataDir ? QDir(*dataDir).absolutePath() : VaultStore::defaultDirectory();
    return {std::move(arguments), std::move(directory)};
}

// The lambda holds its own copy of the path, so the store may outlive this context.
VaultStore Context::store() const {
    return VaultStore([directory = directory] { return directory; });
}

// Inside a shell its start decides, not the single line's options.
bool Context::secretsFromStdin() const {
    return session ? session->secretsFromStdin : arguments.has(QStringLiteral("password-stdin"));
}

bool Context::dataOnStdin() const {
    const QString &command = arguments.command();
    return (command == QStringLiteral("import") && arguments.operands().value(0) == u'-') ||
           (command == QStringLiteral("add") && json());
}

void Context::done(const QString &text) const {
    if (!arguments.has(QStringLiteral("quiet")))
        printOut(text);
}

} // namespace sepal::cli
