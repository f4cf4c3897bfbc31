#pragma once

#include "arguments.h"

#include "core/vault_store.h"

namespace sepal::cli {

struct Session;

// What every command works with: its arguments and the data directory they chose.
struct Context {
    Arguments arguments;
    QString directory;
    // The shell's unlocked vault; none for a single command.
    Session *session = nullptr;

    // --data-dir, else the same per-user directory as the window.
    static Context from(Arguments arguments);

    VaultStore store() const;
    bool json() const { return arguments.has(QStringLiteral("json")); }
    bool yes() const { return arguments.has(QStringLiteral("yes")); }
    // Secrets come as lines of standard input: --password-stdin, or a shell that was so started.
    bool secretsFromStdin() const;
    // Standard input carries the command's data (import -, add --json), so a password is asked
    // on the controlling terminal instead.
    bool dataOnStdin() const;
    // A line that says what was done; --quiet leaves it out.
    void done(const QString &text) const;
};

} // namespace sepal::cli
