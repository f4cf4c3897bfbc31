#include "context.h"

#include <QDir>

namespace sepal::cli {

Context Context::from(Arguments arguments) {
    const std::optional<QString> dataDir = arguments.value(QStringLiteral("data-dir"));
    QString directory = dataDir ? QDir(*dataDir).absolutePath() : VaultStore::defaultDirectory();
    return {std::move(arguments), std::move(directory)};
}

VaultStore Context::store() const {
    return VaultStore([directory = directory] { return directory; });
}

} // namespace sepal::cli
