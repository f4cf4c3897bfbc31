#pragma once

#include "context.h"
#include "session.h"

#include "core/entry.h"
#include "core/vault_controller.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <memory>

namespace sepal::cli {

// The master password: the first line of standard input with --password-stdin, else asked on
// the terminal without echo. A usage error when there is neither; Ctrl+D at the prompt cancels.
QString masterPassword(const Context &context);

// A secret that the command needs after the master password: the next line of standard input
// with --password-stdin, else asked twice on the terminal.
QString secondSecret(const Context &context, const QString &prompt);

// A usage error, before anything else happens, when the password can come from nowhere.
void requirePasswordSource(const Context &context);

// The entries of a vault opened for reading, in the vault's order; their secret texts are zeroed
// when it goes.
class ReadVault {
public:
    explicit ReadVault(QList<Entry> entries) : _entries(std::move(entries)) {}
    ReadVault(ReadVault &&) = default;
    ReadVault &operator=(ReadVault &&) = default;
    ~ReadVault() { wipeEntries(_entries); }

    const QList<Entry> &entries() const { return _entries; }

private:
    QList<Entry> _entries;
};

// Opens the vault for reading only: no lock is taken, so this works while the window has the
// vault open. Throws a wrong-password error (exit 3) for a wrong master password.
QCoro::Task<ReadVault> readVault(const Context &context);

// Takes the one-writer lock and unlocks the vault with the controller the window uses, so
// every write is the same atomic save with backup. Fails before asking for the password when
// another program holds the vault.
QCoro::Task<std::unique_ptr<VaultController>> openForWriting(const Context &context);

// Asks for the master password once and checks it against the vault, for `shell`.
QCoro::Task<std::unique_ptr<Session>> startSession(const Context &context);

// A controller on the data directory that holds the lock but has opened nothing yet.
QCoro::Task<std::unique_ptr<VaultController>> claimVault(const Context &context);

} // namespace sepal::cli
