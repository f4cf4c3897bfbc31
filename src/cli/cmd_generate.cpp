/*
 * Prints generated passwords and passphrases, and grades a password that is typed or piped in, all
 * without opening a vault. passwordOptions() turns the command line into generator settings, and
 * passwordOptionNames() gives the matching names for a command's check, so the two are used
 * together.
 */
#include "commands.h"

#include "cli_error.h"
#include "json_output.h"
#include "terminal.h"

#include "core/wipe.h"

namespace sepal::cli {

namespace {

// The grade in English for people and scripts alike: the window's labels are Indonesian.
QString strengthName(Strength strength) {
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when a grade is added. The empty text below is for a value outside the enumeration.
    switch (strength) {
    case Strength::veryWeak:
        return QStringLiteral("very weak");
    case Strength::weak:
        return QStringLiteral("weak");
    case Strength::fair:
        return QStringLiteral("fair");
    case Strength::strong:
        return QStringLiteral("strong");
    case Strength::veryStrong:
        return QStringLiteral("very strong");
    }
    return {};
}

} // namespace

PasswordOptions passwordOptions(const Arguments &arguments) {
    PasswordOptions options{
        .length = arguments.number(QStringLiteral("length"), PasswordOptions().length, 4, 256),
        .upper = !arguments.has(QStringLiteral("no-upper")),
        .digits = !arguments.has(QStringLiteral("no-digits")),
        .symbols = !arguments.has(QStringLiteral("no-symbols")),
        .exclude = arguments.value(QStringLiteral("exclude")).value_or(QString())};
    // Lower case is always on, so nothing is left only when every letter of it is excluded and
    // the other classes are off or excluded too.
    try {
        // A trial run lets the generator itself decide whether any character is left, so its rule
        // is not repeated here. Excluding all lower-case letters together with --no-upper,
        // --no-digits and --no-symbols ends in the usage error.
        QString probe = generatePassword({.length = 4,
                                          .upper = options.upper,
                                          .digits = options.digits,
                                          .symbols = options.symbols,
                                          .exclude = options.exclude});
        wipe(probe);
    } catch (const std::invalid_argument &) {
        throw usageError(QStringLiteral("--exclude leaves no character to use"));
    }
    return options;
}

// Keep in step with the options read in passwordOptions(): one missing here would be refused by
// check() before it is read.
QStringList passwordOptionNames() {
    return {QStringLiteral("length"), QStringLiteral("no-upper"), QStringLiteral("no-digits"),
            QStringLiteral("no-symbols"), QStringLiteral("exclude")};
}

QCoro::Task<> generatePasswordCommand(const Context &context) {
    context.arguments.check(passwordOptionNames(), 0, 0, {});
    printSecret(generatePassword(passwordOptions(context.arguments)) + u'\n');
    co_return;
}

QCoro::Task<> generatePassphraseCommand(const Context &context) {
    context.arguments.check({QStringLiteral("words"), QStringLiteral("separator")}, 0, 0, {});
    const int words = context.arguments.number(QStringLiteral("words"), 5, 1, 20);
    // An empty separator, given as --separator=, is kept; the dash replaces only one that was not
    // given.
    const QString separator =
        context.arguments.value(QStringLiteral("separator")).value_or(QStringLiteral("-"));
    printSecret(generatePassphrase(words, separator) + u'\n');
    co_return;
}

QCoro::Task<> estimatePassword(const Context &context) {
    context.arguments.check({QStringLiteral("json")}, 0, 0, {});
    // A terminal gets a prompt with hidden typing, while a pipe or file is read for a line without
    // one, so scripts can use the command.
    std::optional<QString> password =
        stdinIsTerminal() ? askHidden(QStringLiteral("Password to estimate: ")) : readStdinLine();
    if (!password)
        throw failure(QStringLiteral("no password on standard input"));
    auto wipePassword = wipeOnExit(*password);
    const Strength strength = estimateStrength(*password);
    // A negative estimate is raised to 0 before rounding; 27.6 bits are printed as 28.
    const int bits = qRound(qMax(0.0, strengthBits(*password)));
    if (context.json()) {
        JsonOutput out;
        out.beginObject();
        out.key("strength").string(strengthName(strength));
        out.key("bits").number(bits);
        out.endObject().print();
        co_return;
    }
    printOut(QStringLiteral("%1 (about %2 bits)\n").arg(strengthName(strength)).arg(bits));
    co_return;
}

} // namespace sepal::cli
