/*
 * Answers the commands that only look at a vault: the list, a single entry or field, and the
 * health report. Each one checks its arguments, reads the vault, selects or judges entries and
 * prints them as text or as one JSON document. Entries are mostly used by reference or pointer
 * into the ReadVault, which must therefore live until the printing is done. Passwords and
 * two-factor secrets are printed only by way of printField(), when a field is asked for by name;
 * the other outputs say at most that they exist.
 */
#include "commands.h"

#include "cli_error.h"
#include "entry_lookup.h"
#include "json_output.h"
#include "labels.h"
#include "terminal.h"
#include "vault_access.h"

#include "core/entry_search.h"
#include "core/health.h"

namespace sepal::cli {

namespace {

const QString passwordStdin = QStringLiteral("password-stdin");
const QString json = QStringLiteral("json");

// The columns of `ls`: titles padded to a common width, so usernames line up; the ID first
// when asked. Written a stretch at a time, so a large vault's list is never held whole.
void printListLines(const QList<Entry> &entries, bool ids) {
    // A long title counts as 40 at most: titles of 5 and 12 characters give a width of 12, and one
    // of 60 gives 40. The long title is still printed whole, since leftJustified() does not cut,
    // and pushes just its own username to the right.
    qsizetype width = 0;
    for (const Entry &entry : entries)
        width = qMax(width, qMin<qsizetype>(entry.title.size(), 40));
    // The text is written out once it reaches this many characters. The extra 256 in the reserve
    // give the line that crosses the mark some room before the buffer has to grow.
    constexpr qsizetype stretch = 32 * 1024;
    QString out;
    out.reserve(stretch + 256);
    for (const Entry &entry : entries) {
        if (ids)
            out += entry.id + QStringLiteral("  ");
        out += entry.username.isEmpty() ? shown(entry.title)
                                        : shown(entry.title).leftJustified(width) +
                                              QStringLiteral("  ") + shown(entry.username);
        out += u'\n';
        if (out.size() >= stretch) {
            printOut(out);
            // resize(0) keeps the reserved memory for the next stretch, which clear() would give
            // up.
            out.resize(0);
        }
    }
    printOut(out);
}

// Adds its keys to an object that the caller has opened and must close, so the list, the single
// entry and the health report describe an entry alike. It leaves out the password, the two-factor
// secret and the notes.
void writeSummary(JsonOutput &out, const Entry &entry) {
    out.key("id").string(entry.id);
    out.key("title").string(entry.title);
    out.key("username").string(entry.username);
    out.key("url").string(entry.url);
    out.key("favorite").boolean(entry.favorite);
}

// Writes the array alone; the caller must have written its key just before.
void writeIssues(JsonOutput &out, const IssueSet &issues) {
    out.beginArray();
    for (const Issue issue : issues.toList())
        out.string(issueName(issue));
    out.endArray();
}

// Expects one of the names that showEntry() admits and does not test it again. History is handled
// apart because it is a list of passwords with times, while the other fields are a single text.
void printField(const Context &context, const Entry &entry, const QString &field) {
    if (field == QStringLiteral("history")) {
        if (context.json()) {
            JsonOutput out;
            out.beginObject().key("history").beginArray();
            for (const PasswordHistory &earlier : entry.history) {
                out.beginObject();
                out.key("password").string(earlier.password);
                out.key("changedAt").string(earlier.changedAt.toText());
                out.endObject();
            }
            out.endArray().endObject().print();
            return;
        }
        // Each earlier password with the time since which it had been in use, newest first.
        for (const PasswordHistory &earlier : entry.history)
            printSecret(earlier.changedAt.toText() + u'\t' + earlier.password + u'\n');
        return;
    }
    // Points into the entry, so no further string is made of a secret. Notes are the remaining
    // case: a name added to the list in showEntry() needs its own branch here, or it would print
    // the notes.
    const QString *value = field == QStringLiteral("password")   ? &entry.password
                           : field == QStringLiteral("username") ? &entry.username
                           : field == QStringLiteral("url")      ? &entry.url
                           : field == QStringLiteral("totp")     ? &entry.totp
                                                                 : &entry.notes;
    if (context.json()) {
        JsonOutput out;
        // The field's name doubles as the key, so --field url gives an object with the one key
        // "url".
        out.beginObject().key(field.toLatin1().constData()).string(*value).endObject().print();
        return;
    }
    // The value goes out as stored, without the shown() that the detail view applies, so a script
    // gets the exact text. An empty field prints a bare line end and is not an error.
    printSecret(*value + u'\n');
}

void printDetails(const Entry &entry, const IssueSet &issues) {
    const auto line = [](const QString &label, const QString &value) {
        if (value.isEmpty())
            return label + QStringLiteral(":\n");
        // The longest label, "Earlier passwords", takes 18 characters with its colon, so a width
        // of 19 leaves one space after it and lines up the values. A longer label would need a
        // greater width. Empty values skip the padding above and leave no trailing spaces.
        return (label + u':').leftJustified(19) + value + u'\n';
    };
    QString out = line(QStringLiteral("Title"), shown(entry.title));
    out += line(QStringLiteral("Username"), shown(entry.username));
    out += line(QStringLiteral("Website"), shown(entry.url));
    out += line(QStringLiteral("Password"),
                entry.password.isEmpty() ? QStringLiteral("(none)")
                                         : QStringLiteral("(hidden; --field password shows it)"));
    if (!entry.totp.isEmpty())
        out += line(QStringLiteral("Two-factor"),
                    QStringLiteral("(hidden; totp NAME gives the code, --field totp the secret)"));
    out += line(QStringLiteral("Favourite"),
                entry.favorite ? QStringLiteral("yes") : QStringLiteral("no"));
    out += line(QStringLiteral("Created"), entry.createdAt.toText());
    out += line(QStringLiteral("Updated"), entry.updatedAt.toText());
    out += line(QStringLiteral("Password changed"), entry.passwordChangedAt.toText());
    out += line(QStringLiteral("Earlier passwords"), QString::number(entry.history.size()));
    // No count and a count of 0 mean different things: the first prints "not checked", the second
    // 0.
    out += line(QStringLiteral("Breaches"), entry.breachCount ? QString::number(*entry.breachCount)
                                                              : QStringLiteral("not checked"));
    QStringList labels;
    for (const Issue issue : issues.toList())
        labels.append(issueText(issue));
    out += line(QStringLiteral("Issues"),
                labels.isEmpty() ? QStringLiteral("none") : labels.join(QStringLiteral(", ")));
    out += line(QStringLiteral("ID"), entry.id);
    if (!entry.notes.isEmpty())
        out += QStringLiteral("Notes:\n") + shown(entry.notes, true) + u'\n';
    printOut(out);
}

} // namespace

QCoro::Task<> listEntries(const Context &context) {
    context.arguments.check(
        {passwordStdin, json, QStringLiteral("favorites"), QStringLiteral("ids")}, 0, 1,
        QStringLiteral("a search text"));
    const ReadVault vault = co_await readVault(context);
    // value(0) gives an empty text when no search was typed, where first() would need an operand
    // to exist.
    const QString typed = context.arguments.operands().value(0);
    const bool favorites = context.arguments.has(QStringLiteral("favorites"));
    // Unfiltered, the list is shown as read: a copy of a large vault's list costs its size again.
    const QList<Entry> entries = searchQuery(typed).isEmpty() && !favorites
                                     ? vault.entries()
                                     : filterEntries(vault.entries(), typed, favorites);
    if (!context.json()) {
        printListLines(entries, context.arguments.has(QStringLiteral("ids")));
        co_return;
    }
    JsonOutput out;
    out.beginArray();
    for (const Entry &entry : entries) {
        out.beginObject();
        writeSummary(out, entry);
        out.endObject();
    }
    out.endArray().print();
}

// The field's name is tested before the vault is read, so a mistyped one fails without that work.
// With --field just that value is printed; without it come the details, in which the password is
// reduced to whether there is one.
QCoro::Task<> showEntry(const Context &context) {
    context.arguments.check({passwordStdin, json, QStringLiteral("field")}, 1, 1,
                            QStringLiteral("NAME"));
    const std::optional<QString> field = context.arguments.value(QStringLiteral("field"));
    const QStringList fields = {QStringLiteral("password"), QStringLiteral("username"),
                                QStringLiteral("url"),      QStringLiteral("notes"),
                                QStringLiteral("history"),  QStringLiteral("totp")};
    if (field && !fields.contains(*field))
        throw usageError(
            QStringLiteral("--field must be one of: %1").arg(fields.join(QStringLiteral(", "))));
    // Kept in a local variable because the list and the entry below are references into it.
    const ReadVault vault = co_await readVault(context);
    const QList<Entry> &entries = vault.entries();
    const Entry &entry = findEntry(entries, context.arguments.operands().first());
    if (field) {
        printField(context, entry, *field);
        co_return;
    }
    // The whole vault is analysed even for one entry, since a reused password shows only in
    // comparison with the other entries.
    const IssueSet issues = HealthReport::analyze(entries, systemNow()).issuesOf(entry.id);
    if (!context.json()) {
        printDetails(entry, issues);
        co_return;
    }
    JsonOutput out;
    out.beginObject();
    writeSummary(out, entry);
    out.key("notes").string(entry.notes);
    out.key("hasPassword").boolean(!entry.password.isEmpty());
    out.key("createdAt").string(entry.createdAt.toText());
    out.key("updatedAt").string(entry.updatedAt.toText());
    out.key("passwordChangedAt").string(entry.passwordChangedAt.toText());
    out.key("historyCount").number(entry.history.size());
    out.key("breachCount").optionalNumber(entry.breachCount);
    out.key("issues");
    writeIssues(out, issues);
    out.endObject().print();
}

QCoro::Task<> showHealth(const Context &context) {
    context.arguments.check({passwordStdin, json}, 0, 0, {});
    const ReadVault vault = co_await readVault(context);
    const QList<Entry> &entries = vault.entries();
    const HealthReport report = HealthReport::analyze(entries, systemNow());
    // Finds the entry for an ID in the report without searching the list each time. The pointers
    // hold as long as the vault's list is left unchanged.
    QHash<QString, const Entry *> byId;
    for (const Entry &entry : entries)
        byId.insert(entry.id, &entry);
    // Sets which counts are printed and in what order, for text and JSON alike. A new kind of
    // issue has to be added here to get a count.
    const QList<Issue> kinds = {Issue::weak, Issue::reused, Issue::old, Issue::breached};
    if (context.json()) {
        JsonOutput out;
        out.beginObject();
        out.key("score").number(report.score());
        out.key("total").number(report.total());
        out.key("counts").beginObject();
        // Each kind gets its key even with a count of 0, so a script can rely on finding it.
        for (const Issue issue : kinds)
            out.key(issueName(issue).toLatin1().constData()).number(report.count(issue));
        out.endObject();
        out.key("flagged").beginArray();
        // value() would give a null pointer for an unknown ID. The dereference relies on the
        // report having been made from the same list as the lookup table; the text output below
        // does the same.
        for (const auto &[id, issues] : report.issues()) {
            out.beginObject();
            writeSummary(out, *byId.value(id));
            out.key("issues");
            writeIssues(out, issues);
            out.endObject();
        }
        out.endArray().endObject().print();
        co_return;
    }
    QString text = QStringLiteral("Score %1 of 100 (%2 passwords judged)\n")
                       .arg(report.score())
                       .arg(report.total());
    for (const Issue issue : kinds)
        text += QStringLiteral("%1: %2\n").arg(issueText(issue)).arg(report.count(issue));
    // The heading is left out when nothing is flagged, whereas the JSON output then has an empty
    // "flagged" array.
    if (!report.issues().isEmpty())
        text += QStringLiteral("Flagged:\n");
    for (const auto &[id, issues] : report.issues()) {
        const Entry &entry = *byId.value(id);
        QStringList labels;
        for (const Issue issue : issues.toList())
            labels.append(issueText(issue));
        text +=
            QStringLiteral("  %1: %2\n").arg(entryName(entry), labels.join(QStringLiteral(", ")));
    }
    printOut(text);
}

} // namespace sepal::cli
