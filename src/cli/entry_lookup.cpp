/*
 * Resolves a name to one entry by gathering the entries it could mean and accepting the result
 * only when a single one is left.
 */
#include "entry_lookup.h"

#include "cli_error.h"
#include "labels.h"

namespace sepal::cli {

namespace {

bool same(const QString &a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Compares addresses, so an entry that matches in two ways counts once and two entries with equal
// texts count twice.
void addOnce(QList<const Entry *> &found, const Entry &entry) {
    if (!found.contains(&entry))
        found.append(&entry);
}

} // namespace

// The result refers into `entries`, which has to outlive it unchanged.
const Entry &findEntry(const QList<Entry> &entries, const QString &name) {
    QList<const Entry *> found;
    const Entry *byId = nullptr;
    for (const Entry &entry : entries) {
        // An ID has to match exactly, case included, and is kept apart from the title matches so
        // that a clash between the two can be seen.
        if (entry.id == name)
            byId = &entry;
        if (same(entry.title, name))
            addOnce(found, entry);
    }
    // TITLE/USERNAME, split at any slash, since titles may hold one themselves.
    for (qsizetype slash = name.indexOf(u'/'); slash >= 0; slash = name.indexOf(u'/', slash + 1)) {
        const QStringView title = QStringView(name).left(slash);
        const QStringView username = QStringView(name).mid(slash + 1);
        for (const Entry &entry : entries)
            if (same(entry.title, title) && same(entry.username, username))
                addOnce(found, entry);
    }
    // An ID wins only when no other entry answers to the same name.
    if (byId && (found.isEmpty() || found == QList<const Entry *>{byId}))
        return *byId;
    if (!byId && found.size() == 1)
        return *found.first();
    if (!byId && found.isEmpty())
        throw failure(QStringLiteral("no entry is named \"%1\"").arg(shown(name)));
    QString message;
    if (byId) {
        // The ID's owner joins the list, so the message shows both sides of the clash.
        addOnce(found, *byId);
        message = QStringLiteral("\"%1\" is the ID of one entry and names another; name it as "
                                 "TITLE/USERNAME:")
                      .arg(shown(name));
    } else {
        message = QStringLiteral("\"%1\" matches %2 entries; name one by its ID or as "
                                 "TITLE/USERNAME:")
                      .arg(shown(name))
                      .arg(found.size());
    }
    for (const Entry *entry : found)
        message += QStringLiteral("\n  %1  %2").arg(entry->id, entryName(*entry));
    throw failure(message);
}

} // namespace sepal::cli
