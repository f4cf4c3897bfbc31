#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <string_view>

// Base64 in the standard alphabet with padding (RFC 4648), as every byte string of the files is
// carried. The vault's cipher text makes these hot: Qt's own codec is several times slower.
namespace sepal::base64 {

QByteArray encode(const QByteArray &bytes);

// The length of the text for this many bytes.
qsizetype encodedSize(qsizetype byteCount);
// Writes the text at `out`, which has room for encodedSize(bytes.size()) + 1 bytes (a NUL follows
// the text); gives the end of the text.
char *encodeInto(QByteArrayView bytes, char *out);

// None for anything but canonical-alphabet, padded Base64.
std::optional<QByteArray> decode(std::string_view text);

// The same, decoded to `out`, which may be the text's own start or any place before it in the same
// buffer: each group is read before its bytes are written. Their count is given. Spares a second
// buffer for the large cipher text of a vault file.
std::optional<std::size_t> decodeInto(std::string_view text, char *out);

} // namespace sepal::base64
