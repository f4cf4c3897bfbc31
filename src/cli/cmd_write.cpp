/*
 * Creates a vault and adds, edits, removes or marks its entries. Each command checks its options
 * before it opens the vault, collects passwords or other input after that, and leaves the change
 * to one awaited call of the controller near its end. A throw on the way there therefore comes
 * before the vault is changed. The success message is printed once that call has returned.
 */
#include "commands.h"

#include "cli_error.h"
#include "entry_json_input.h"
#include "entry_lookup.h"
#include "labels.h"
#include "terminal.h"
#include "vault_access.h"

#include "core/otpauth.h"
#include "core/wipe.h"

namespace sepal::cli {

namespace {

const QString passwordStdin = QStringLiteral("password-stdin");
const QString generate = QStringLiteral("generate");
const QString totpStdin = QStringLiteral("totp-stdin");

// What the setup screen asks of a new master password.
constexpr int minimumMasterLength = 10;

// Length is tested first, then strength: 9 characters are refused outright, 10 or more still have
// to reach Strength::fair. Each refusal wipes the password before it throws, since the caller
// never receives it; on success the caller takes it over.
QString newMasterPassword(const Context &context) {
    QString password = secondSecret(context, QStringLiteral("New master password"));
    if (password.size() < minimumMasterLength) {
        wipe(password);
        throw failure(QStringLiteral("the master password needs at least %1 characters")
                          .arg(minimumMasterLength));
    }
    if (estimateStrength(password) < Strength::fair) {
        wipe(password);
        throw failure(QStringLiteral("the master password is too easy to guess"));
    }
    return password;
}

// Generator options without --generate are an error and not ignored, so nobody believes that they
// shaped a password which was typed or left alone.
void refuseGeneratorOptionsWithout(const Arguments &arguments) {
    if (arguments.has(generate))
        return;
    for (const QString &option : passwordOptionNames())
        if (arguments.has(option))
            throw usageError(QStringLiteral("--%1 goes with --generate").arg(option));
}

// A text option as the entry editor keeps it: trimmed, except the notes.
std::optional<QString> textOption(const Arguments &arguments, const QString &name) {
    // An option that was not given stays none, while one given as blanks becomes an empty text.
    // The callers need the difference: editing refuses an empty title but accepts a missing one.
    std::optional<QString> value = arguments.value(name);
    if (value && name != QStringLiteral("notes"))
        *value = value->trimmed();
    return value;
}

// The two-factor secret of --totp-stdin in the form an entry keeps it (an empty line removes
// it); none without the option.
std::optional<QString> totpFromStdin(const Context &context, const QString &title) {
    if (!context.arguments.has(totpStdin))
        return std::nullopt;
    // At a terminal the secret is typed at a hidden prompt; otherwise it is the next line of
    // standard input. Both callers deal with the password first, so the password comes before this
    // secret.
    std::optional<QString> line =
        stdinIsTerminal() ? askHidden(QStringLiteral("Two-factor secret (otpauth URI or Base32): "))
                          : readStdinLine();
    // No line at all is an error and differs from an empty line, which is a valid request to
    // remove the secret.
    if (!line)
        throw failure(
            QStringLiteral("no two-factor secret on standard input; nothing was changed"));
    std::optional<QString> totp = otpauth::normalize(*line, title);
    // Wiped before the result is tested, so the raw input is gone on the failing path as well.
    wipe(*line);
    if (!totp)
        throw failure(QStringLiteral("the two-factor secret is neither an otpauth://totp/ URI nor "
                                     "Base32; nothing was changed"));
    return totp;
}

QString quoted(const Entry &entry) {
    return u'"' + shown(entry.title) + u'"';
}

// Every entry of the JSON on standard input, in one save.
QCoro::Task<> addFromJson(const Context &context) {
    context.arguments.check({passwordStdin, QStringLiteral("json")}, 0, 0, {});
    requirePasswordSource(context);
    // The vault comes first because its clock, vault->now(), is passed on to the entries read from
    // the JSON.
    std::unique_ptr<VaultController> vault = co_await openForWriting(context);
    QList<Entry> entries = entriesFromJson(readStdinAll(), vault->now());
    if (entries.isEmpty())
        throw failure(QStringLiteral("standard input holds no entry; nothing was added"));
    // Counted before the move below, after which the list's content can no longer be relied on.
    const qsizetype count = entries.size();
    co_await vault->addAll(std::move(entries));
    context.done(QStringLiteral("Added %1 entries\n").arg(count));
}

} // namespace

QCoro::Task<> initVault(const Context &context) {
    context.arguments.check({passwordStdin}, 0, 0, {});
    requirePasswordSource(context);
    std::unique_ptr<VaultController> vault = co_await claimVault(context);
    // Tested before the password is asked for, so nobody invents a master password for a vault
    // that already exists.
    if (vault->status() != VaultStatus::needsSetup)
        throw failure(QStringLiteral("a vault already exists in %1").arg(context.directory));
    QString password = newMasterPassword(context);
    ProgressLine progress;
    progress.show(QStringLiteral("Creating the vault..."));
    co_await vault->create(std::move(password));
    // The progress line lives to the end of this function, so it is cleared by hand before the
    // message.
    progress.clear();
    context.done(QStringLiteral("Created a new vault in %1\n").arg(context.directory));
}

QCoro::Task<> addEntry(const Context &context) {
    const Arguments &arguments = context.arguments;
    // JSON input takes a path of its own with its own option check, which does not list --title or
    // the other entry options.
    if (context.json())
        co_return co_await addFromJson(context);
    arguments.check(QStringList{passwordStdin, QStringLiteral("title"), QStringLiteral("username"),
                                QStringLiteral("url"), QStringLiteral("notes"),
                                QStringLiteral("favorite"), generate, QStringLiteral("no-password"),
                                totpStdin}
                        << passwordOptionNames(),
                    0, 0, {});
    refuseGeneratorOptionsWithout(arguments);
    // The title is already trimmed here, so a title of blanks is refused like a missing one.
    const QString title = textOption(arguments, QStringLiteral("title")).value_or(QString());
    if (title.isEmpty())
        throw usageError(QStringLiteral("add needs --title"));
    if (arguments.has(generate) && arguments.has(QStringLiteral("no-password")))
        throw usageError(QStringLiteral("--generate and --no-password exclude each other"));
    // Read before the vault is opened, even without --generate, when the result goes unused.
    const PasswordOptions generator = passwordOptions(arguments);

    std::unique_ptr<VaultController> vault = co_await openForWriting(context);
    QString password;
    auto wipePassword = wipeOnExit(password);
    // Three cases: --generate makes a password, --no-password leaves it empty, and with neither it
    // is asked for.
    if (arguments.has(generate))
        password = generatePassword(generator);
    else if (!arguments.has(QStringLiteral("no-password")))
        password = secondSecret(context, QStringLiteral("Password for the entry"));
    // The members are filled in the order written, so the two-factor secret is read last. If it is
    // missing or unreadable, totpFromStdin throws and no entry is saved.
    Entry entry = Entry::create(
        {.title = title,
         .username = textOption(arguments, QStringLiteral("username")).value_or(QString()),
         .password = password,
         .url = textOption(arguments, QStringLiteral("url")).value_or(QString()),
         .notes = textOption(arguments, QStringLiteral("notes")).value_or(QString()),
         .totp = totpFromStdin(context, title).value_or(QString())},
        vault->now());
    entry.favorite = arguments.has(QStringLiteral("favorite"));
    // Copied for the message, because the entry itself is moved into the save.
    const QString id = entry.id;
    co_await vault->upsert(std::move(entry));
    context.done(QStringLiteral("Added \"%1\" (ID %2)\n").arg(shown(title), id));
}

QCoro::Task<> editEntry(const Context &context) {
    const Arguments &arguments = context.arguments;
    const QStringList texts = {QStringLiteral("title"), QStringLiteral("username"),
                               QStringLiteral("url"), QStringLiteral("notes")};
    arguments.check(QStringList{passwordStdin, QStringLiteral("ask-password"), generate, totpStdin}
                        << texts << passwordOptionNames(),
                    1, 1, QStringLiteral("NAME"));
    refuseGeneratorOptionsWithout(arguments);
    if (arguments.has(generate) && arguments.has(QStringLiteral("ask-password")))
        throw usageError(QStringLiteral("--generate and --ask-password exclude each other"));
    // What counts is whether an option is present, not its value: --notes with an empty text is a
    // change, and so is a title equal to the old one.
    bool changes = arguments.has(generate) || arguments.has(QStringLiteral("ask-password")) ||
                   arguments.has(totpStdin);
    for (const QString &name : texts)
        changes = changes || arguments.has(name);
    if (!changes)
        throw usageError(QStringLiteral("edit needs something to change: --title, --username, "
                                        "--url, --notes, --ask-password, --generate or "
                                        "--totp-stdin"));
    // Without --title this passes and the title is left out of the edit; a title given as blanks
    // trims to empty and fails.
    if (const std::optional<QString> title = textOption(arguments, QStringLiteral("title"));
        title && title->isEmpty())
        throw usageError(QStringLiteral("the title cannot be empty"));
    const PasswordOptions generator = passwordOptions(arguments);

    std::unique_ptr<VaultController> vault = co_await openForWriting(context);
    // A copy, so the old values stay at hand while the edited entry is built from them.
    const Entry entry = findEntry(vault->entries(), arguments.operands().first());
    std::optional<QString> password;
    if (arguments.has(generate))
        password = generatePassword(generator);
    else if (arguments.has(QStringLiteral("ask-password")))
        password = secondSecret(context, QStringLiteral("New password for the entry"));
    // The secret is normalized with the title the entry will have: when "Mail" is renamed to "Work
    // mail" in the same command, that is "Work mail"; without --title it is the present one.
    std::optional<QString> totp = totpFromStdin(
        context, textOption(arguments, QStringLiteral("title")).value_or(entry.title));
    // Options that were not given go in as none, an empty text goes in as a value. The favourite
    // mark is passed with its present state, since this command has no option for it.
    const Entry edited = entry.edit({.favorite = entry.favorite,
                                     .title = textOption(arguments, QStringLiteral("title")),
                                     .username = textOption(arguments, QStringLiteral("username")),
                                     .password = password,
                                     .url = textOption(arguments, QStringLiteral("url")),
                                     .notes = textOption(arguments, QStringLiteral("notes")),
                                     .totp = totp},
                                    vault->now());
    if (password)
        wipe(*password);
    if (totp)
        wipe(*totp);
    co_await vault->upsert(edited);
    context.done(QStringLiteral("Updated %1\n").arg(quoted(edited)));
}

QCoro::Task<> removeEntry(const Context &context) {
    context.arguments.check({passwordStdin, QStringLiteral("yes")}, 1, 1, QStringLiteral("NAME"));
    // The question below needs someone at a terminal. When standard input is a pipe or carries the
    // secrets, the command stops here, before the vault is opened, unless --yes was given.
    if (!context.yes() && (context.secretsFromStdin() || !stdinIsTerminal()))
        throw usageError(QStringLiteral("rm asks before it deletes; without a terminal, "
                                        "confirm with --yes"));
    std::unique_ptr<VaultController> vault = co_await openForWriting(context);
    // Copied out of the vault, because the title is still needed for the message after the entry
    // has been removed.
    const Entry entry = findEntry(vault->entries(), context.arguments.operands().first());
    if (!context.yes()) {
        const QString answer =
            askVisible(QStringLiteral("Delete %1? [y/N] ").arg(quoted(entry))).trimmed();
        // Only "y" and "yes" confirm, in upper or lower case and with blanks around them. An empty
        // answer counts as no, as the capital N in the prompt promises.
        if (answer.compare(QStringLiteral("y"), Qt::CaseInsensitive) != 0 &&
            answer.compare(QStringLiteral("yes"), Qt::CaseInsensitive) != 0)
            throw failure(QStringLiteral("not confirmed; nothing was deleted"));
    }
    co_await vault->remove(entry.id);
    context.done(QStringLiteral("Deleted %1\n").arg(quoted(entry)));
}

QCoro::Task<> toggleFavorite(const Context &context) {
    context.arguments.check({passwordStdin}, 1, 1, QStringLiteral("NAME"));
    std::unique_ptr<VaultController> vault = co_await openForWriting(context);
    const Entry entry = findEntry(vault->entries(), context.arguments.operands().first());
    co_await vault->toggleFavorite(entry.id);
    // The copy was taken before the toggle, so its mark is the old state: true here means that the
    // entry has just lost it.
    context.done(entry.favorite ? QStringLiteral("%1 is no longer a favourite\n").arg(quoted(entry))
                                : QStringLiteral("%1 is now a favourite\n").arg(quoted(entry)));
}

} // namespace sepal::cli
