/*
 * Turns JSON from standard input into new entries, all or none: the first bad one discards those
 * already built. The raw bytes, their wrapped copy and, on failure, the finished entries are
 * zeroed, since they hold passwords.
 */
#include "entry_json_input.h"

#include "cli_error.h"

#include "core/json_document.h"
#include "core/json_read.h"
#include "core/wipe.h"

namespace sepal::cli {

namespace {

// A missing member counts as an empty text, so only the title is required; one of blanks alone is
// refused too, as it is trimmed before the check. The password stays untrimmed, like the notes,
// because blanks may belong to it.
Entry entryFrom(const rapidjson::Value &object, DateTime now) {
    if (!object.IsObject())
        throw FormatError("not an object");
    const auto text = [&object](const char *key) {
        return json::optionalString(object, key).value_or(QString());
    };
    const QString title = text("title").trimmed();
    if (title.isEmpty())
        throw FormatError("no \"title\"");
    Entry entry = Entry::create({.title = title,
                                 .username = text("username").trimmed(),
                                 .password = text("password"),
                                 .url = text("url").trimmed(),
                                 .notes = text("notes")},
                                now);
    entry.favorite = json::optionalBool(object, "favorite").value_or(false);
    return entry;
}

} // namespace

QList<Entry> entriesFromJson(QByteArray bytes, DateTime now) {
    auto wipeBytes = wipeOnExit(bytes);
    // One object or a list: wrapped, so the strict reader of the vault file reads either.
    QByteArray wrapped = QByteArrayLiteral("{\"entries\":") + bytes + '}';
    // Declared before the document, so the document is destroyed first and the buffer it was
    // parsed from is zeroed after it.
    auto wipeWrapped = wipeOnExit(wrapped);
    // The copy is made, so the original need not stay in memory during parsing.
    wipe(bytes);
    rapidjson::Document document;
    try {
        document = parseJsonObjectInPlace(wrapped, "Standard input");
    } catch (const FormatError &error) {
        throw failure(QStringLiteral("standard input is not JSON (%1); nothing was added")
                          .arg(QString::fromUtf8(error.what())));
    }
    const rapidjson::Value &top = document["entries"];
    QList<Entry> entries;
    const auto add = [&entries, now](const rapidjson::Value &value, qsizetype place) {
        try {
            entries.append(entryFrom(value, now));
        } catch (const FormatError &error) {
            // With three entries and no title in the second, the first is zeroed here and the
            // message names entry 2.
            wipeEntries(entries);
            throw failure(QStringLiteral("entry %1 of standard input: %2; nothing was added")
                              .arg(place)
                              .arg(QString::fromUtf8(error.what())));
        }
    };
    // An empty list gives no entries and no error.
    if (top.IsArray()) {
        for (rapidjson::SizeType i = 0; i < top.Size(); ++i)
            add(top[i], qsizetype(i) + 1);
    } else {
        add(top, 1);
    }
    return entries;
}

} // namespace sepal::cli
