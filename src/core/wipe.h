#pragma once

#include <QByteArray>
#include <QScopeGuard>
#include <QString>

#include <sodium.h>

namespace sepal {

// Zeroes a buffer that this code alone owns (a fresh, unshared QByteArray or QString) when the
// scope ends, also on an exception.
inline auto wipeOnExit(QByteArray &bytes) {
    return qScopeGuard([&bytes] {
        if (!bytes.isEmpty())
            sodium_memzero(bytes.data(), std::size_t(bytes.size()));
    });
}

inline auto wipeOnExit(QString &text) {
    return qScopeGuard([&text] {
        if (!text.isEmpty())
            sodium_memzero(text.data(), std::size_t(text.size()) * sizeof(QChar));
    });
}

} // namespace sepal
