#pragma once

#include "arguments.h"

#include "core/vault_store.h"

namespace sepal::cli {

// What every command works with: its arguments and the data directory they chose.
struct Context {
    Arguments arguments;
    QString directory;

    // --data-dir, else the same per-user directory as the window.
    static Context from(Arguments arguments);

    VaultStore store() const;
    bool json() const { return arguments.has(QStringLiteral("json")); }
    bool yes() const { return arguments.has(QStringLiteral("yes")); }
};

} // namespace sepal::cli
