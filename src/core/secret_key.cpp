/*
 * Keeps secret bytes in one libsodium allocation with a single owner. Both sizing constructors get
 * their block from the same helper, moves take the pointer and leave the source empty, and
 * destruction and move assignment release it through wipe. A null pointer and size 0 go together,
 * so an empty key allocates nothing.
 */
#include "secret_key.h"

#include <sodium.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace sepal {

namespace {

std::uint8_t *allocateGuarded(std::size_t size) {
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    auto *bytes = static_cast<std::uint8_t *>(sodium_malloc(size));
    if (!bytes)
        throw std::bad_alloc();
    // sodium_malloc fills new memory with a junk pattern; this makes a key built from a size alone
    // start as zeros.
    sodium_memzero(bytes, size);
    return bytes;
}

} // namespace

SecretKey::SecretKey(std::size_t size) {
    if (size == 0)
        return;
    _bytes = allocateGuarded(size);
    _size = size;
}

SecretKey::SecretKey(const std::uint8_t *bytes, std::size_t size) : SecretKey(size) {
    if (size)
        std::memcpy(_bytes, bytes, size);
}

SecretKey::~SecretKey() {
    wipe();
}

SecretKey::SecretKey(SecretKey &&other) noexcept
    : _bytes(std::exchange(other._bytes, nullptr)), _size(std::exchange(other._size, 0)) {}

SecretKey &SecretKey::operator=(SecretKey &&other) noexcept {
    // A key moved onto itself must not reach wipe, which would destroy the bytes it is about to
    // take.
    if (this != &other) {
        wipe();
        _bytes = std::exchange(other._bytes, nullptr);
        _size = std::exchange(other._size, 0);
    }
    return *this;
}

void SecretKey::wipe() {
    if (_bytes) {
        // sodium_free zeroes the region before releasing it.
        sodium_free(_bytes);
        _bytes = nullptr;
    }
    _size = 0;
}

bool SecretKey::equals(const SecretKey &other) const {
    if (_size != other._size)
        return false;
    if (_size == 0)
        return true;
    return sodium_memcmp(_bytes, other._bytes, _size) == 0;
}

} // namespace sepal
