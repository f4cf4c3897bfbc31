#pragma once

#include <QtGlobal>

#include <functional>
#include <span>

namespace sepal {

// Fills its argument with random bytes.
using ByteSource = std::function<void(std::span<quint8>)>;

// A uniformly distributed integer in [0, bound) from the operating system's secure source.
// bound must be at least 1.
quint32 uniformBelow(quint32 bound);

// The same draw from any byte source. It reads the fewest whole bytes that cover the bound and
// throws away values in the incomplete last block (the biased tail), so no value is more likely
// than another.
quint32 uniformBelow(quint32 bound, const ByteSource &source);

} // namespace sepal
