#include "entry_lookup.h"

#include "cli_error.h"
#include "labels.h"

namespace sepal::cli {

const Entry &findEntry(const QList<Entry> &entries, const QString &nameOrId) {
    for (const Entry &entry : entries)
        if (entry.id == nameOrId)
            return entry;
    QList<const Entry *> named;
    for (const Entry &entry : entries)
        if (entry.title.compare(nameOrId, Qt::CaseInsensitive) == 0)
            named.append(&entry);
    if (named.size() == 1)
        return *named.first();
    if (named.isEmpty())
        throw failure(QStringLiteral("no entry is named \"%1\"").arg(shown(nameOrId)));
    QString message = QStringLiteral("\"%1\" matches %2 entries; name one by its ID:")
                          .arg(shown(nameOrId))
                          .arg(named.size());
    for (const Entry *entry : named) {
        message += QStringLiteral("\n  %1  %2").arg(entry->id, entryName(*entry));
    }
    throw failure(message);
}

} // namespace sepal::cli
