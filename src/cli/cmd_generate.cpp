#include "commands.h"

#include "terminal.h"

namespace sepal::cli {

PasswordOptions passwordOptions(const Arguments &arguments) {
    return {.length = arguments.number(QStringLiteral("length"), PasswordOptions().length, 4, 256),
            .upper = !arguments.has(QStringLiteral("no-upper")),
            .digits = !arguments.has(QStringLiteral("no-digits")),
            .symbols = !arguments.has(QStringLiteral("no-symbols"))};
}

QStringList passwordOptionNames() {
    return {QStringLiteral("length"), QStringLiteral("no-upper"), QStringLiteral("no-digits"),
            QStringLiteral("no-symbols")};
}

QCoro::Task<> generatePasswordCommand(const Context &context) {
    context.arguments.check(passwordOptionNames(), 0, 0, {});
    printSecret(generatePassword(passwordOptions(context.arguments)) + u'\n');
    co_return;
}

QCoro::Task<> generatePassphraseCommand(const Context &context) {
    context.arguments.check({QStringLiteral("words")}, 0, 0, {});
    const int words = context.arguments.number(QStringLiteral("words"), 5, 1, 20);
    printSecret(generatePassphrase(words) + u'\n');
    co_return;
}

} // namespace sepal::cli
