#include "vault_access.h"

#include "cli_error.h"
#include "terminal.h"

#include "core/vault_payload.h"
#include "core/wipe.h"

namespace sepal::cli {

namespace {

const QString passwordStdin = QStringLiteral("password-stdin");

CliError noVault(const Context &context) {
    return failure(QStringLiteral("no vault in %1; create one with \"sepal-cli init\"")
                       .arg(context.directory));
}

CliError inUse() {
    return failure(QStringLiteral("the vault is open in sepal or another sepal-cli; close it and "
                                  "try again (nothing was changed)"));
}

CliError wrongPassword() {
    return CliError(exitWrongPassword, QStringLiteral("wrong master password"));
}

QString nextStdinLine(const QString &what) {
    std::optional<QString> line = readStdinLine();
    if (!line)
        throw usageError(
            QStringLiteral("--password-stdin: standard input ended before the %1").arg(what));
    return std::move(*line);
}

void requireTerminal() {
    if (!stdinIsTerminal())
        throw usageError(QStringLiteral("no terminal to ask for the password; pipe it in with "
                                        "--password-stdin"));
}

std::unique_ptr<VaultController> controllerFor(const Context &context) {
    VaultControllerOptions options;
    options.store = context.store();
    // No clipboard here: nothing is ever copied, so a lock has nothing to clear.
    options.clearClipboard = {};
    return std::make_unique<VaultController>(std::move(options));
}

} // namespace

QString masterPassword(const Context &context) {
    if (context.arguments.has(passwordStdin))
        return nextStdinLine(QStringLiteral("master password"));
    requireTerminal();
    return askHidden(QStringLiteral("Master password: "));
}

QString secondSecret(const Context &context, const QString &prompt) {
    if (context.arguments.has(passwordStdin))
        return nextStdinLine(prompt.toLower());
    requireTerminal();
    QString first = askHidden(prompt + QStringLiteral(": "));
    QString again = askHidden(QStringLiteral("Repeat the %1: ").arg(prompt.toLower()));
    const bool same = first == again;
    wipe(again);
    if (!same) {
        wipe(first);
        throw failure(QStringLiteral("the two entries differ; nothing was changed"));
    }
    return first;
}

void requirePasswordSource(const Context &context) {
    if (!context.arguments.has(passwordStdin))
        requireTerminal();
}

QCoro::Task<ReadVault> readVault(const Context &context) {
    requirePasswordSource(context);
    const VaultStore store = context.store();
    if (!co_await store.exists())
        throw noVault(context);
    VaultEnvelope envelope;
    try {
        envelope = co_await store.read();
    } catch (const FormatError &error) {
        throw failure(QStringLiteral("the vault file cannot be read (%1); vault.tesk.bak in %2 "
                                     "holds the previous save")
                          .arg(QString::fromUtf8(error.what()), context.directory));
    }
    QString password = masterPassword(context);
    ProgressLine progress;
    progress.show(QStringLiteral("Unlocking the vault..."));
    const SecretKey key = co_await VaultCrypto::deriveKey(std::move(password), envelope.kdf);
    progress.clear();
    QByteArray text;
    try {
        text = VaultCrypto::openUtf8(key, envelope.sealed);
    } catch (const WrongPasswordException &) {
        throw wrongPassword();
    }
    // The cipher text is as large as the payload: it goes before the entries are built.
    envelope = {};
    QList<Entry> entries = readPayload(std::move(text)).entries;
    sortEntries(entries);
    co_return ReadVault(std::move(entries));
}

QCoro::Task<std::unique_ptr<VaultController>> claimVault(const Context &context) {
    std::unique_ptr<VaultController> controller = controllerFor(context);
    co_await controller->init();
    if (controller->openElsewhere())
        throw inUse();
    if (const std::optional<QString> &aside = controller->setAsideBackup())
        printErr(QStringLiteral("note: a backup without its vault was moved to %1\n").arg(*aside));
    co_return controller;
}

QCoro::Task<std::unique_ptr<VaultController>> openForWriting(const Context &context) {
    requirePasswordSource(context);
    std::unique_ptr<VaultController> controller = co_await claimVault(context);
    if (controller->status() != VaultStatus::locked)
        throw noVault(context);
    QString password = masterPassword(context);
    ProgressLine progress;
    progress.show(QStringLiteral("Unlocking the vault..."));
    bool opened = false;
    try {
        opened = co_await controller->unlock(std::move(password));
    } catch (const VaultInUseError &) {
        throw inUse();
    }
    progress.clear();
    if (!opened)
        throw wrongPassword();
    co_return controller;
}

} // namespace sepal::cli
