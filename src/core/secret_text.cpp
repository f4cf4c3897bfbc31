/*
 * Grows the writer's byte block and finally gives it away. The raw pointer, size and capacity
 * mirror the byte array, so both methods update them together with it.
 */
#include "secret_text.h"

#include "wipe.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace sepal {

SecretText::~SecretText() {
    wipe(_bytes);
}

void SecretText::grow(std::size_t count) {
    // Far beyond any payload, and beyond what the cipher takes in one piece.
    constexpr qsizetype largest = std::numeric_limits<int>::max();
    if (count > std::size_t(largest - _size))
        throw std::bad_alloc();
    const qsizetype needed = _size + qsizetype(count);
    // Doubling keeps appends cheap: a full block of 256 bytes that needs one more becomes 512.
    const qsizetype capacity = std::min(largest, std::max(needed, 2 * _capacity));
    QByteArray larger(qMax(capacity, qsizetype(256)), Qt::Uninitialized);
    if (_size > 0)
        std::memcpy(larger.data(), _data, std::size_t(_size));
    wipe(_bytes);
    _bytes = std::move(larger);
    _data = _bytes.data();
    _capacity = _bytes.size();
}

QByteArray SecretText::take() {
    // Cuts off the unwritten spare bytes, and so must come before _size is reset.
    _bytes.resize(_size);
    _data = nullptr;
    _size = 0;
    _capacity = 0;
    return std::exchange(_bytes, {});
}

} // namespace sepal
