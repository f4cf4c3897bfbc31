/*
 * Shows the current two-factor code of one entry, once as text or JSON, or repeatedly while
 * watching. The entry is looked up once; after that each round computes the code anew from the
 * stored secret and the clock, prints it and sleeps until the next whole second.
 */
#include "commands.h"

#include "cli_error.h"
#include "entry_lookup.h"
#include "json_output.h"
#include "labels.h"
#include "terminal.h"
#include "vault_access.h"

#include "core/totp.h"

namespace sepal::cli {

namespace {

totp::Code codeOf(const Entry &entry) {
    // A missing secret is told apart from one that cannot be read, so the two fail with different
    // messages.
    if (entry.totp.isEmpty())
        throw failure(QStringLiteral("\"%1\" has no two-factor secret").arg(shown(entry.title)));
    std::optional<totp::Code> code = totp::codeAt(entry.totp, systemNow());
    if (!code)
        throw failure(QStringLiteral("the two-factor secret of \"%1\" does not read")
                          .arg(shown(entry.title)));
    return *code;
}

// Until the clock's next whole second.
unsigned long msecsToNextSecond() {
    // At 5.250 s past the minute this is 1000 - 250 = 750. Exactly on a second it is 1000, not 0,
    // so the watch loop does not spin.
    return 1000 - static_cast<unsigned long>(systemNow().usecsSinceEpoch() / 1000 % 1000);
}

} // namespace

QCoro::Task<> showTotp(const Context &context) {
    context.arguments.check(
        {QStringLiteral("password-stdin"), QStringLiteral("json"), QStringLiteral("watch")}, 1, 1,
        QStringLiteral("NAME"));
    const bool watch = context.arguments.has(QStringLiteral("watch"));
    if (watch && context.json())
        throw usageError(QStringLiteral("--watch and --json exclude each other"));
    const ReadVault vault = co_await readVault(context);
    const Entry &entry = findEntry(vault.entries(), context.arguments.operands().first());
    totp::Code code = codeOf(entry);
    if (context.json()) {
        JsonOutput out;
        out.beginObject()
            .key("code")
            .string(code.digits)
            .key("secondsLeft")
            .number(code.secondsLeft);
        out.endObject().print();
        co_return;
    }
    if (!watch) {
        printSecret(code.digits + u'\n');
        co_return;
    }
    // A terminal shows one line that follows the clock; a pipe gets a line per second.
    const bool terminal = stdoutIsTerminal();
    // The loop has no way out of its own: it ends when a call in it throws or the process is
    // stopped.
    for (;;) {
        // The field width of 2 pads 9 to " 9", so the line that follows "10 s" is just as long and
        // leaves no old character on the terminal.
        printSecret((terminal ? QStringLiteral("\r%1  %2 s ") : QStringLiteral("%1  %2 s\n"))
                        .arg(code.digits)
                        .arg(code.secondsLeft, 2));
        sleepUnlessIdle(std::chrono::milliseconds(msecsToNextSecond()));
        code = codeOf(entry);
    }
}

} // namespace sepal::cli
