#pragma once

#include <cstddef>
#include <cstdint>

namespace sepal {

// Owns secret bytes (a vault key) in memory that libsodium guards and wipes. Move-only, so a key
// is never silently duplicated; replacing or destroying it overwrites the old bytes with zeros.
class SecretKey final {
public:
    SecretKey() = default;
    explicit SecretKey(std::size_t size);
    SecretKey(const std::uint8_t *bytes, std::size_t size);
    ~SecretKey();

    SecretKey(SecretKey &&other) noexcept;
    SecretKey &operator=(SecretKey &&other) noexcept;
    SecretKey(const SecretKey &) = delete;
    SecretKey &operator=(const SecretKey &) = delete;

    std::uint8_t *data() { return _bytes; }
    const std::uint8_t *data() const { return _bytes; }
    std::size_t size() const { return _size; }
    bool empty() const { return _size == 0; }

    // Zeroes and releases the bytes; the key is empty afterwards.
    void wipe();

    // Constant-time comparison.
    [[nodiscard]] bool equals(const SecretKey &other) const;

private:
    std::uint8_t *_bytes = nullptr;
    std::size_t _size = 0;
};

} // namespace sepal
