#pragma once

#include <QByteArray>
#include <QScopeGuard>

#include <sodium.h>

namespace sepal {

// Zeroes a buffer that this code alone owns (a fresh, unshared QByteArray) when the scope ends,
// also on an exception.
inline auto wipeOnExit(QByteArray &bytes) {
    return qScopeGuard([&bytes] {
        if (!bytes.isEmpty())
            sodium_memzero(bytes.data(), std::size_t(bytes.size()));
    });
}

} // namespace sepal
