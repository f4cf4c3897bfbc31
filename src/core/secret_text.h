#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>

namespace sepal {

// The JSON writer's output for text that holds secrets. Memory it leaves is zeroed: the old block
// when it grows, and the text when it goes unless `take` handed it on. Unlike a string buffer it
// can give its bytes away, so a payload is sealed where it was written, without a second copy.
class SecretText final {
public:
    using Ch = char;

    SecretText() = default;
    SecretText(const SecretText &) = delete;
    SecretText &operator=(const SecretText &) = delete;
    ~SecretText();

    // Room for `count` more bytes.
    void Reserve(std::size_t count) {
        if (std::size_t(_capacity - _size) < count)
            grow(count);
    }
    void Put(char c) {
        Reserve(1);
        _data[_size++] = c;
    }
    void PutUnsafe(char c) { _data[_size++] = c; }
    void Flush() {}

    QByteArrayView view() const { return {_data, _size}; }
    // The text so far; the caller now owns it and zeroes or overwrites it.
    QByteArray take();

private:
    void grow(std::size_t count);

    QByteArray _bytes;
    char *_data = nullptr;
    qsizetype _size = 0;
    qsizetype _capacity = 0;
};

// The JSON writer's fast paths, found through the argument's namespace.
inline void PutReserve(SecretText &text, std::size_t count) {
    text.Reserve(count);
}
inline void PutUnsafe(SecretText &text, char c) {
    text.PutUnsafe(c);
}

} // namespace sepal
