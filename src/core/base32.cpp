#include "base32.h"

#include <sodium.h>

#include <array>

namespace sepal::base32 {

namespace {

constexpr int notInAlphabet = -1;

int valueOf(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
        return u - u'A';
    if (u >= u'a' && u <= u'z')
        return u - u'a';
    if (u >= u'2' && u <= u'7')
        return 26 + (u - u'2');
    return notInAlphabet;
}

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// How many digits and padding characters the text holds, or none when it is not Base32. The
// walk repeats in decode so that no copy of the secret's digits is made.
struct Shape {
    qsizetype digits = 0;
    qsizetype padding = 0;
};

std::optional<Shape> shapeOf(QStringView text) {
    Shape shape;
    for (const QChar c : text) {
        if (isBlank(c))
            continue;
        if (c == u'=') {
            ++shape.padding;
            continue;
        }
        if (shape.padding > 0 || valueOf(c) == notInAlphabet)
            return std::nullopt;
        ++shape.digits;
    }
    // A last group of 8 digits carries 5 bytes; shorter groups of 2, 4, 5 or 7 carry 1 to 4.
    static constexpr std::array<bool, 8> lastGroupFits{true, false, true,  false,
                                                       true, true,  false, true};
    if (!lastGroupFits[std::size_t(shape.digits % 8)])
        return std::nullopt;
    if (shape.padding > 0 && (shape.digits + shape.padding) % 8 != 0)
        return std::nullopt;
    if (shape.padding >= 8)
        return std::nullopt;
    return shape;
}

} // namespace

std::optional<SecretKey> decode(QStringView text) {
    const std::optional<Shape> shape = shapeOf(text);
    if (!shape)
        return std::nullopt;
    SecretKey bytes(std::size_t(shape->digits * 5 / 8));
    std::size_t written = 0;
    unsigned buffer = 0;
    int bits = 0;
    for (const QChar c : text) {
        const int value = valueOf(c);
        if (value == notInAlphabet)
            continue;
        buffer = (buffer << 5) | unsigned(value);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            bytes.data()[written++] = std::uint8_t(buffer >> bits);
        }
    }
    sodium_memzero(&buffer, sizeof buffer);
    return bytes;
}

std::optional<QString> normalize(QStringView text) {
    const std::optional<Shape> shape = shapeOf(text);
    if (!shape)
        return std::nullopt;
    QString plain;
    plain.reserve(shape->digits);
    for (const QChar c : text) {
        if (valueOf(c) != notInAlphabet)
            plain.append(c.toUpper());
    }
    return plain;
}

} // namespace sepal::base32
