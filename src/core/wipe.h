#pragma once

#include <QByteArray>
#include <QScopeGuard>
#include <QString>

#include <sodium.h>

namespace sepal {

// Zeroes the text and empties it. Text shared with another holder is only let go: zeroing it
// would change their copy, and the last holder wipes it.
inline void wipe(QString &text) {
    if (text.isDetached() && !text.isEmpty())
        sodium_memzero(const_cast<QChar *>(text.constData()),
                       std::size_t(text.size()) * sizeof(QChar));
    text.clear();
}

inline void wipe(QByteArray &bytes) {
    if (bytes.isDetached() && !bytes.isEmpty())
        sodium_memzero(const_cast<char *>(bytes.constData()), std::size_t(bytes.size()));
    bytes.clear();
}

// Zeroes a buffer that this code alone owns (a fresh, unshared QByteArray or QString) when the
// scope ends, also on an exception.
inline auto wipeOnExit(QByteArray &bytes) {
    return qScopeGuard([&bytes] { wipe(bytes); });
}

inline auto wipeOnExit(QString &text) {
    return qScopeGuard([&text] { wipe(text); });
}

} // namespace sepal
