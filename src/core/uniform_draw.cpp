#include "uniform_draw.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace sepal {

namespace {

void secureBytes(std::span<quint8> out) {
    // sodium_init is idempotent and thread-safe; it picks the system source once.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("No secure random source");
    randombytes_buf(out.data(), out.size());
}

} // namespace

quint32 uniformBelow(quint32 bound, const ByteSource &source) {
    if (bound == 0)
        throw std::invalid_argument("uniformBelow: bound must be positive");
    if (bound == 1)
        return 0;
    int width = 1;
    quint64 range = 256;
    while (range < bound) {
        range <<= 8;
        ++width;
    }
    // The largest multiple of bound within range: values at or above it would favour the
    // smallest residues.
    const quint64 limit = range - range % bound;
    std::array<quint8, 4> bytes{};
    const std::span<quint8> draw(bytes.data(), width);
    for (;;) {
        source(draw);
        quint64 value = 0;
        for (const quint8 b : draw)
            value = (value << 8) | b;
        if (value < limit)
            return quint32(value % bound);
    }
}

quint32 uniformBelow(quint32 bound) {
    return uniformBelow(bound, secureBytes);
}

} // namespace sepal
