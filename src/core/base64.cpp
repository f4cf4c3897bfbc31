#include "base64.h"

#include <openssl/evp.h>

#include <array>

namespace sepal::base64 {

namespace {

constexpr std::array<bool, 256> alphabet = [] {
    std::array<bool, 256> table{};
    for (const char c :
         std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"))
        table[static_cast<unsigned char>(c)] = true;
    return table;
}();

} // namespace

qsizetype encodedSize(qsizetype byteCount) {
    return (byteCount + 2) / 3 * 4;
}

char *encodeInto(QByteArrayView bytes, char *out) {
    // EVP_EncodeBlock adds no line breaks but does write a terminating NUL.
    const int length =
        EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out),
                        reinterpret_cast<const unsigned char *>(bytes.data()), int(bytes.size()));
    return out + length;
}

QByteArray encode(const QByteArray &bytes) {
    QByteArray text(encodedSize(bytes.size()) + 1, Qt::Uninitialized);
    text.resize(encodeInto(bytes, text.data()) - text.constData());
    return text;
}

std::optional<QByteArray> decode(std::string_view text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    if (text.empty())
        return QByteArray();
    std::size_t padding = 0;
    while (padding < 2 && text[text.size() - 1 - padding] == '=')
        ++padding;
    // OpenSSL alone would also skip blanks around the text; the format allows none.
    for (std::size_t i = 0; i < text.size() - padding; ++i) {
        if (!alphabet[static_cast<unsigned char>(text[i])])
            return std::nullopt;
    }
    QByteArray bytes(qsizetype(text.size() / 4 * 3), Qt::Uninitialized);
    const int length =
        EVP_DecodeBlock(reinterpret_cast<unsigned char *>(bytes.data()),
                        reinterpret_cast<const unsigned char *>(text.data()), int(text.size()));
    if (length != bytes.size())
        return std::nullopt;
    bytes.chop(qsizetype(padding));
    return bytes;
}

} // namespace sepal::base64
