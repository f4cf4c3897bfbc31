/*
 * Turns issues and entries into words for output, and replaces control characters in vault text
 * before it reaches a terminal.
 */
#include "labels.h"

namespace sepal::cli {

QString issueName(Issue issue) {
    switch (issue) {
    case Issue::weak:
        return QStringLiteral("weak");
    case Issue::reused:
        return QStringLiteral("reused");
    case Issue::old:
        return QStringLiteral("old");
    case Issue::breached:
        return QStringLiteral("breached");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

QString issueText(Issue issue) {
    switch (issue) {
    case Issue::weak:
        return QStringLiteral("Weak");
    case Issue::reused:
        return QStringLiteral("Reused");
    case Issue::old:
        return QStringLiteral("Older than a year");
    case Issue::breached:
        return QStringLiteral("Found in breaches");
    }
    return {};
}

// Works on a copy and swaps character for character, so the length stays the same: an escape
// character followed by "[2J" becomes "?[2J". The range from 0x7f to 0x9f covers delete and the C1
// controls. With keepLineBreaks tabs stay too, but a carriage return does not.
QString shown(const QString &text, bool keepLineBreaks) {
    QString safe = text;
    for (QChar &c : safe) {
        const char16_t unit = c.unicode();
        const bool control = unit < 0x20 || (unit >= 0x7f && unit < 0xa0);
        if (control && !(keepLineBreaks && (unit == u'\n' || unit == u'\t')))
            c = u'?';
    }
    return safe;
}

QString entryName(const Entry &entry) {
    if (entry.username.isEmpty())
        return shown(entry.title);
    return QStringLiteral("%1 (%2)").arg(shown(entry.title), shown(entry.username));
}

} // namespace sepal::cli
