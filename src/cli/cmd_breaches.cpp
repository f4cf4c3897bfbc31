/*
 * Has the controller check the vault's passwords for breaches, then reports the affected entries
 * as text or JSON. The findings are read back from the controller's entries after the check has
 * ended; the callback supplies only the progress and the total.
 */
#include "commands.h"

#include "cli_error.h"
#include "json_output.h"
#include "labels.h"
#include "terminal.h"
#include "vault_access.h"

#include "core/breach.h"
#include "core/http_get.h"

namespace sepal::cli {

QCoro::Task<> checkBreaches(const Context &context) {
    context.arguments.check({QStringLiteral("password-stdin"), QStringLiteral("json")}, 0, 0, {});
    std::unique_ptr<VaultController> vault = co_await openForWriting(context);
    // Set from the total that the callback reports, so it stays 0 if the callback is not called.
    int checked = 0;
    {
        // The block ends the life of the progress line before the results are printed.
        ProgressLine progress;
        progress.show(QStringLiteral("Checking passwords against Have I Been Pwned..."));
        const auto onProgress = [&progress, &checked](int done, int total) {
            checked = total;
            progress.show(QStringLiteral("Checking passwords against Have I Been Pwned: %1 of %2")
                              .arg(done)
                              .arg(total));
        };
        try {
            co_await vault->checkBreaches(onProgress);
        } catch (const NetworkError &error) {
            throw failure(QStringLiteral("the breach check failed (%1); nothing was changed")
                              .arg(QString::fromUtf8(error.what())));
        }
    }
    // An entry without a count is treated like one with 0 and left out, so each entry in this list
    // has a count that can be dereferenced below.
    QList<Entry> found;
    for (const Entry &entry : vault->entries())
        if (entry.breachCount.value_or(0) > 0)
            found.append(entry);
    if (context.json()) {
        JsonOutput out;
        out.beginObject();
        out.key("checkedPasswords").number(checked);
        out.key("breached").beginArray();
        for (const Entry &entry : found) {
            out.beginObject();
            out.key("id").string(entry.id);
            out.key("title").string(entry.title);
            out.key("username").string(entry.username);
            out.key("breachCount").number(*entry.breachCount);
            out.endObject();
        }
        out.endArray().endObject().print();
        co_return;
    }
    // Passwords and entries are counted separately: two entries that share one breached password
    // are two finds.
    QString text = QStringLiteral("Checked %1 distinct passwords; %2 entries found in breaches.\n")
                       .arg(checked)
                       .arg(found.size());
    for (const Entry &entry : found)
        text +=
            QStringLiteral("  %1: seen %2 times\n").arg(entryName(entry)).arg(*entry.breachCount);
    printOut(text);
}

} // namespace sepal::cli
