/*
 * Gets the secrets a command needs and opens the vault with them, in one of two ways. Reading
 * takes the envelope straight from the store, decrypts it and hands out sorted entries; writing
 * goes through a VaultController that claims the vault first. Without a session, both check that a
 * password can be had before they touch the vault, and ask for it only once the vault was found.
 * With a session, its stored key replaces the prompt and the derivation. Errors of the store, the
 * cipher and the controller that a user can act on are turned into CliError here.
 */
#include "vault_access.h"

#include "cli_error.h"
#include "session.h"
#include "terminal.h"

#include "core/vault_payload.h"
#include "core/wipe.h"

namespace sepal::cli {

namespace {

CliError noVault(const Context &context) {
    return failure(QStringLiteral("no vault in %1; create one with \"sepal-cli init\"")
                       .arg(context.directory));
}

CliError inUse() {
    return failure(QStringLiteral("the vault is open in sepal or another sepal-cli; close it and "
                                  "try again (nothing was changed)"));
}

// Points to the backup only where there is one.
CliError damagedVault(const std::exception &error, bool backupExists, const Context &context) {
    // Both values go in with one arg call, so a "%2" inside the reason stays text; with chained
    // calls it would be replaced by the directory.
    const QString reason = QString::fromUtf8(error.what());
    if (backupExists)
        return failure(QStringLiteral("the vault file cannot be read (%1); vault.tesk.bak in %2 "
                                      "holds the previous save: move vault.tesk aside and rename "
                                      "the backup to vault.tesk")
                           .arg(reason, context.directory));
    return failure(QStringLiteral("the vault file cannot be read (%1) and %2 holds no backup of "
                                  "it; restore vault.tesk from a copy of your own")
                       .arg(reason, context.directory));
}

CliError wrongPassword() {
    return CliError(exitWrongPassword, QStringLiteral("wrong master password"));
}

CliError rekeyed() {
    return failure(QStringLiteral("the master password was changed since this shell started; "
                                  "start it again (nothing was changed)"));
}

// Each call uses up one line, so the order of calls decides which secret gets which line:
// masterPassword has to run before secondSecret. An empty line counts as an answer; only the end
// of the input is an error.
QString nextStdinLine(const QString &what) {
    std::optional<QString> line = readStdinLine();
    if (!line)
        throw usageError(
            QStringLiteral("--password-stdin: standard input ended before the %1").arg(what));
    return std::move(*line);
}

// Where a prompt is answered: standard input when it is a terminal, the controlling terminal
// when standard input carries the command's data.
TerminalInput promptInput(const Context &context) {
    // Checked first, because a prompt on standard input would take the command's data as the
    // answer.
    if (context.dataOnStdin()) {
        if (!controllingTerminalAvailable())
            throw usageError(QStringLiteral("standard input holds the data and there is no "
                                            "terminal to ask for the password; give it as the "
                                            "first line with --password-stdin"));
        return TerminalInput::controlling;
    }
    if (!stdinIsTerminal())
        throw usageError(QStringLiteral("no terminal to ask for the password; pipe it in with "
                                        "--password-stdin"));
    return TerminalInput::standardInput;
}

QString askOrCancel(const QString &prompt, TerminalInput input) {
    std::optional<QString> answer = askHidden(prompt, input);
    if (!answer)
        throw failure(QStringLiteral("cancelled; nothing was changed"));
    return std::move(*answer);
}

std::unique_ptr<VaultController> controllerFor(const Context &context) {
    VaultControllerOptions options;
    options.store = context.store();
    // No clipboard here: `clip` clears its own copy, so a lock has nothing to clear.
    options.clearClipboard = {};
    return std::make_unique<VaultController>(std::move(options));
}

QCoro::Task<VaultEnvelope> readEnvelope(const Context &context) {
    const VaultStore store = context.store();
    if (!co_await store.exists())
        throw noVault(context);
    // co_await is not allowed in a catch block, so the error is kept here and the backup is looked
    // for after the handler.
    std::optional<FormatError> damage;
    try {
        co_return co_await store.read();
    } catch (const FormatError &error) {
        damage = error;
    }
    const bool backupExists = co_await store.backupExists();
    throw damagedVault(*damage, backupExists, context);
}

// The password is an argument, so a caller's prompt is answered before the progress line appears.
// The line goes away with this coroutine, also when the derivation throws. kdf is a reference, so
// the caller's envelope has to live until the task is done.
QCoro::Task<SecretKey> deriveWithProgress(QString password, const KdfParams &kdf) {
    ProgressLine progress;
    progress.show(QStringLiteral("Unlocking the vault..."));
    co_return co_await VaultCrypto::deriveKey(std::move(password), kdf);
}

// Decrypted where the cipher text lies: the payload's size is held once, not twice.
QByteArray openText(const SecretKey &key, Sealed sealed) {
    // openInPlace reports a tag that does not match as a wrong password, so altered cipher text
    // ends in this message too.
    try {
        return VaultCrypto::openInPlace(key, std::move(sealed));
    } catch (const WrongPasswordException &) {
        throw wrongPassword();
    }
}

} // namespace

QString masterPassword(const Context &context) {
    if (context.secretsFromStdin())
        return nextStdinLine(QStringLiteral("master password"));
    return askOrCancel(QStringLiteral("Master password: "), promptInput(context));
}

// The prompt also names the secret in messages: "New password" asks "New password: ", then "Repeat
// the new password: ". A line from standard input is taken without a repeat.
QString secondSecret(const Context &context, const QString &prompt) {
    if (context.secretsFromStdin())
        return nextStdinLine(prompt.toLower());
    const TerminalInput input = promptInput(context);
    QString first = askOrCancel(prompt + QStringLiteral(": "), input);
    QString again = askOrCancel(QStringLiteral("Repeat the %1: ").arg(prompt.toLower()), input);
    // Compared before the wipe, which destroys the second entry; the first is zeroed only when it
    // is not returned.
    const bool same = first == again;
    wipe(again);
    if (!same) {
        wipe(first);
        throw failure(QStringLiteral("the two entries differ; nothing was changed"));
    }
    return first;
}

// Reads nothing: promptInput runs only for the usage error it may throw.
void requirePasswordSource(const Context &context) {
    if (!context.secretsFromStdin())
        promptInput(context);
}

QCoro::Task<ReadVault> readVault(const Context &context) {
    if (!context.session)
        requirePasswordSource(context);
    VaultEnvelope envelope = co_await readEnvelope(context);
    QByteArray text;
    if (const Session *session = context.session) {
        // A key fits only the parameters it was derived with. Without this check a changed master
        // password would surface as a wrong one, though the user typed none.
        if (!(envelope.kdf == session->kdf))
            throw rekeyed();
        text = openText(session->key, std::move(envelope.sealed));
    } else {
        // Starts fetching the cipher on a worker, so that it can go on while the user types and
        // the key is derived.
        VaultCrypto::prepareOpen();
        const SecretKey key = co_await deriveWithProgress(masterPassword(context), envelope.kdf);
        text = openText(key, std::move(envelope.sealed));
    }
    QList<Entry> entries = readPayload(std::move(text)).entries;
    sortEntries(entries);
    co_return ReadVault(std::move(entries));
}

QCoro::Task<std::unique_ptr<Session>> startSession(const Context &context) {
    requirePasswordSource(context);
    VaultEnvelope envelope = co_await readEnvelope(context);
    auto session = std::make_unique<Session>();
    session->key = co_await deriveWithProgress(masterPassword(context), envelope.kdf);
    // The payload is decrypted only to prove the key, as a wrong one throws here, and the text is
    // zeroed at once. Later commands decrypt the vault afresh.
    QByteArray text = openText(session->key, std::move(envelope.sealed));
    wipe(text);
    session->kdf = envelope.kdf;
    session->secretsFromStdin = context.secretsFromStdin();
    co_return session;
}

QCoro::Task<std::unique_ptr<VaultController>> claimVault(const Context &context) {
    std::unique_ptr<VaultController> controller = controllerFor(context);
    co_await controller->init();
    if (controller->openElsewhere())
        throw inUse();
    for (const QString &aside : controller->setAsideFiles())
        printErr(QStringLiteral("note: a file without its vault was moved to %1\n").arg(aside));
    co_return controller;
}

QCoro::Task<std::unique_ptr<VaultController>> openForWriting(const Context &context) {
    if (!context.session)
        requirePasswordSource(context);
    std::unique_ptr<VaultController> controller = co_await claimVault(context);
    // After claimVault an existing vault is locked, so another status is reported as no vault,
    // before a password is asked for.
    if (controller->status() != VaultStatus::locked)
        throw noVault(context);
    bool opened = false;
    try {
        // Inside the try, so that a session's unlock gets the same error messages. A refused key
        // means the vault was rekeyed, not that a password was mistyped.
        if (const Session *session = context.session) {
            if (!co_await controller->unlockWithKey(session->key, session->kdf))
                throw rekeyed();
            co_return controller;
        }
        QString password = masterPassword(context);
        // Created after the prompt and destroyed at the end of the try block, so the progress line
        // is gone before an error below is thrown.
        ProgressLine progress;
        progress.show(QStringLiteral("Unlocking the vault..."));
        opened = co_await controller->unlock(std::move(password));
    } catch (const VaultInUseError &) {
        throw inUse();
    } catch (const DamagedVaultError &error) {
        // This error already knows whether a backup exists, so nothing has to be awaited in the
        // handler.
        throw damagedVault(error, error.backupExists(), context);
    }
    if (!opened)
        throw wrongPassword();
    // A vault that opens but cannot be written is refused here, before the command gets a
    // controller to change.
    if (const std::optional<std::error_code> &reason = controller->readOnlyReason())
        throw failure(QStringLiteral("the vault can only be read here (%1); nothing was changed")
                          .arg(QString::fromStdString(reason->message())));
    co_return controller;
}

} // namespace sepal::cli
