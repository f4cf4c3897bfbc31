/*
 * Splits the argument list into a command, operands, flags and values in one pass from left to
 * right, and lets a command test afterwards what it was given. Parsing does not depend on the
 * command: an option passes if it stands in one of the two tables here, and check() later refuses
 * those that the command at hand does not take. Values stay text until number() converts them.
 * Complaints are thrown as usage errors, so a caller of parse() gets a complete result or none.
 */
#include "arguments.h"

#include "cli_error.h"

namespace sepal::cli {

namespace {

// Options that take a value; every other known option is a flag.
const QSet<QString> valueOptions = {
    QStringLiteral("data-dir"),  QStringLiteral("title"),   QStringLiteral("username"),
    QStringLiteral("url"),       QStringLiteral("notes"),   QStringLiteral("length"),
    QStringLiteral("words"),     QStringLiteral("field"),   QStringLiteral("exclude"),
    QStringLiteral("separator"), QStringLiteral("seconds"),
};

// A name belongs in one of the two tables, not both: parse() asks the value options first, so a
// flag listed there too would swallow the next argument.
const QSet<QString> flagOptions = {
    QStringLiteral("help"),
    QStringLiteral("version"),
    QStringLiteral("json"),
    QStringLiteral("yes"),
    QStringLiteral("password-stdin"),
    QStringLiteral("favorite"),
    QStringLiteral("favorites"),
    QStringLiteral("generate"),
    QStringLiteral("no-upper"),
    QStringLiteral("no-digits"),
    QStringLiteral("no-symbols"),
    QStringLiteral("no-password"),
    QStringLiteral("ask-password"),
    QStringLiteral("dry-run"),
    QStringLiteral("delete-file"),
    QStringLiteral("quiet"),
    QStringLiteral("ids"),
    QStringLiteral("totp-stdin"),
    QStringLiteral("watch"),
};

// The short forms that peers' users type: -l 24 or -l24.
const QHash<QChar, QString> shortOptions = {
    {u'h', QStringLiteral("help")},   {u'q', QStringLiteral("quiet")},
    {u'l', QStringLiteral("length")}, {u'w', QStringLiteral("words")},
    {u'f', QStringLiteral("field")},  {u's', QStringLiteral("seconds")},
};

// Options that every command takes.
const QStringList everywhere = {QStringLiteral("data-dir"), QStringLiteral("quiet")};

} // namespace

Arguments Arguments::parse(const QStringList &arguments) {
    Arguments parsed;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // A lone "-" counts as an ordinary argument, which also guarantees that the short form
        // below has a second character to look at. After "--" even the first argument is an
        // operand, and the command stays empty if none came before.
        if (optionsEnded || !argument.startsWith(u'-') || argument == QStringLiteral("-")) {
            if (parsed._command.isEmpty() && !optionsEnded)
                parsed._command = argument;
            else
                parsed._operands.append(argument);
            continue;
        }
        if (argument == QStringLiteral("--")) {
            optionsEnded = true;
            continue;
        }
        QString name;
        std::optional<QString> inlineValue;
        // -l24 gives the name length with the value 24, while -l leaves the value to the next
        // argument. Short flags cannot be joined: -qh reads as quiet with the value h and is
        // refused as a flag with a value.
        if (!argument.startsWith(QStringLiteral("--"))) {
            const auto found = shortOptions.constFind(argument.at(1));
            if (found == shortOptions.cend())
                throw usageError(QStringLiteral("unknown option %1").arg(argument.left(2)));
            name = *found;
            if (argument.size() > 2)
                inlineValue = argument.mid(2);
        } else {
            name = argument.mid(2);
            // The first equals sign splits, so --title=a=b gives the title a=b, and --title= gives
            // an empty value, not a missing one.
            if (const qsizetype equals = name.indexOf(u'='); equals >= 0) {
                inlineValue = name.mid(equals + 1);
                name.truncate(equals);
            }
        }
        if (valueOptions.contains(name)) {
            if (inlineValue) {
                parsed._values.insert(name, *inlineValue);
            } else if (i + 1 < arguments.size()) {
                // The next argument is taken whatever it looks like: --title --json sets the title
                // to "--json". An option given twice keeps its last value.
                parsed._values.insert(name, arguments[++i]);
            } else {
                throw usageError(QStringLiteral("--%1 needs a value").arg(name));
            }
        } else if (flagOptions.contains(name) && !inlineValue) {
            parsed._flags.insert(name);
        } else if (flagOptions.contains(name)) {
            throw usageError(QStringLiteral("--%1 takes no value").arg(name));
        } else if (name == QStringLiteral("password")) {
            // The one option people will try: a value here would show in the process list.
            throw usageError(QStringLiteral("passwords are never taken as arguments; they are "
                                            "asked for, or read with --password-stdin"));
        } else {
            throw usageError(QStringLiteral("unknown option --%1").arg(name));
        }
    }
    // The fallback "-" stands for an option that was not given, so this refuses only a directory
    // given as empty text.
    if (parsed._values.value(QStringLiteral("data-dir"), QStringLiteral("-")).isEmpty())
        throw usageError(QStringLiteral("--data-dir needs a directory"));
    return parsed;
}

std::optional<QString> Arguments::value(const QString &option) const {
    const auto found = _values.constFind(option);
    if (found == _values.cend())
        return std::nullopt;
    return *found;
}

int Arguments::number(const QString &option, int fallback, int min, int max) const {
    const std::optional<QString> text = value(option);
    if (!text)
        return fallback;
    // Text that does not fit an int leaves ok false, so overflow ends in the same message as
    // letters do. The fallback is returned without a range test.
    bool ok = false;
    const int n = text->toInt(&ok);
    if (!ok || n < min || n > max)
        throw usageError(QStringLiteral("--%1 must be a whole number from %2 to %3")
                             .arg(option)
                             .arg(min)
                             .arg(max));
    return n;
}

// Sorted because a set and a hash have no dependable order: check() then names the same option
// each time when several are wrong.
QStringList Arguments::givenOptions() const {
    QStringList names(_flags.cbegin(), _flags.cend());
    for (auto it = _values.cbegin(); it != _values.cend(); ++it)
        names.append(it.key());
    names.sort();
    return names;
}

void Arguments::check(const QStringList &allowedOptions, int minOperands, int maxOperands,
                      const QString &operandsName) const {
    for (const QString &option : givenOptions())
        if (!allowedOptions.contains(option) && !everywhere.contains(option))
            throw usageError(QStringLiteral("%1 does not take --%2").arg(_command, option));
    if (_operands.size() < minOperands)
        throw usageError(QStringLiteral("%1 needs %2").arg(_command, operandsName));
    // Names the first surplus operand: with a maximum of 1 and the operands a, b and c, that is b.
    // Both texts go into one arg() call, so a "%2" typed by the user is not replaced in turn.
    if (_operands.size() > maxOperands)
        throw usageError(QStringLiteral("%1: unexpected argument \"%2\"")
                             .arg(_command, _operands.at(maxOperands)));
}

} // namespace sepal::cli
