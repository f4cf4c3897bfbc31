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

} // namespace sepal::cli
