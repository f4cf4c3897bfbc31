#include "base64.h"

#include "libcrypto.h"

#include <array>
#include <cstdint>

namespace sepal::base64 {

namespace {

// Set by any character outside the alphabet; the 24 bits below it carry the decoded bytes.
constexpr std::uint32_t invalid = 1u << 24;

// The value of each character already moved to its place in a group of four, so that a group is
// decoded by four look-ups and an OR.
struct Tables {
    std::array<std::array<std::uint32_t, 256>, 4> shifted{};
};

constexpr Tables tables = [] {
    Tables result;
    for (auto &table : result.shifted)
        table.fill(invalid);
    const std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::uint32_t value = 0; value < alphabet.size(); ++value) {
        const auto c = static_cast<unsigned char>(alphabet[value]);
        for (int position = 0; position < 4; ++position)
            result.shifted[position][c] = value << (18 - 6 * position);
    }
    return result;
}();

std::uint32_t group(const unsigned char *in, int characters) {
    std::uint32_t bits = 0;
    for (int position = 0; position < characters; ++position)
        bits |= tables.shifted[position][in[position]];
    return bits;
}

// Reads each group whole before writing its bytes, so `out` may be `in` itself.
std::optional<std::size_t> decodeTo(const char *text, std::size_t size, char *out) {
    if (size % 4 != 0)
        return std::nullopt;
    if (size == 0)
        return 0;
    std::size_t padding = 0;
    while (padding < 2 && text[size - 1 - padding] == '=')
        ++padding;
    const auto *in = reinterpret_cast<const unsigned char *>(text);
    const std::size_t fullGroups = size / 4 - (padding ? 1 : 0);
    std::uint32_t seen = 0;
    char *next = out;
    for (std::size_t i = 0; i < fullGroups; ++i, in += 4, next += 3) {
        const std::uint32_t bits = group(in, 4);
        seen |= bits;
        next[0] = char(bits >> 16);
        next[1] = char(bits >> 8);
        next[2] = char(bits);
    }
    if (padding) {
        // "xy==" carries one byte, "xyz=" two.
        const std::uint32_t bits = group(in, 4 - int(padding));
        seen |= bits;
        *next++ = char(bits >> 16);
        if (padding == 1)
            *next++ = char(bits >> 8);
    }
    if (seen & invalid)
        return std::nullopt;
    return std::size_t(next - out);
}

} // namespace

qsizetype encodedSize(qsizetype byteCount) {
    return (byteCount + 2) / 3 * 4;
}

char *encodeInto(QByteArrayView bytes, char *out) {
    // EVP_EncodeBlock adds no line breaks but does write a terminating NUL.
    const int length = libcrypto::functions().EVP_EncodeBlock(
        reinterpret_cast<unsigned char *>(out),
        reinterpret_cast<const unsigned char *>(bytes.data()), int(bytes.size()));
    return out + length;
}

QByteArray encode(const QByteArray &bytes) {
    QByteArray text(encodedSize(bytes.size()) + 1, Qt::Uninitialized);
    text.resize(encodeInto(bytes, text.data()) - text.constData());
    return text;
}

std::optional<QByteArray> decode(std::string_view text) {
    QByteArray bytes(qsizetype(text.size() / 4 * 3), Qt::Uninitialized);
    const auto length = decodeTo(text.data(), text.size(), bytes.data());
    if (!length)
        return std::nullopt;
    bytes.truncate(qsizetype(*length));
    return bytes;
}

std::optional<std::size_t> decodeInto(std::string_view text, char *out) {
    return decodeTo(text.data(), text.size(), out);
}

} // namespace sepal::base64
