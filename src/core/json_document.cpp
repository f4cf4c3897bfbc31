#include "json_document.h"

#include "crypto.h"

#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace sepal {

namespace {

// Each block starts with its size, so that Free, which is told none, knows what to zero.
constexpr std::size_t headerBytes = alignof(std::max_align_t);

// Strict: UTF-8 checked as it is read (overlong forms, surrogates and bytes beyond U+10FFFF
// are refused), no byte-order mark, one JSON value, no NUL, no NaN or comments; nesting of any
// depth without recursion.
constexpr unsigned strictFlags =
    rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;

// RapidJSON reads a NUL byte as the end of the input and would ignore what follows it; JSON allows
// none anywhere, nor a byte-order mark.
void refuseNulAndMark(const QByteArray &bytes, const std::string &what) {
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.contains('\0'))
        throw FormatError(what + " is not valid JSON");
}

template <typename Document> void requireObject(const Document &document, const std::string &what) {
    if (document.HasParseError()) {
        if (document.GetParseError() == rapidjson::kParseErrorStringInvalidEncoding)
            throw FormatError(what + " is not valid UTF-8");
        throw FormatError(what + " is not valid JSON");
    }
    if (!document.IsObject())
        throw FormatError(what + " is not a JSON object");
}

template <typename Document>
void parseObject(Document &document, const QByteArray &bytes, const std::string &what) {
    refuseNulAndMark(bytes, what);
    document.template Parse<strictFlags>(bytes.constData(), std::size_t(bytes.size()));
    requireObject(document, what);
}

// Whether the text ends inside a multi-byte character. The in-place reader takes such a
// character's remaining bytes without looking for the end, so it would read past the buffer.
bool endsInsideCharacter(const QByteArray &bytes) {
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, bytes.size()); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if (byte < 0x80)
            return false;
        if (byte >= 0xC0)
            return (byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2) > back;
    }
    return false;
}

template <typename Document>
void parseObjectInPlace(Document &document, QByteArray &bytes, const std::string &what) {
    refuseNulAndMark(bytes, what);
    if (endsInsideCharacter(bytes))
        throw FormatError(what + " is not valid UTF-8");
    // QByteArray keeps a NUL after its bytes, where the in-place reader stops.
    document.template ParseInsitu<strictFlags>(bytes.data());
    requireObject(document, what);
}

} // namespace

void *WipingAllocator::Malloc(size_t size) {
    if (size == 0)
        return nullptr;
    auto *block = static_cast<unsigned char *>(std::malloc(headerBytes + size));
    if (!block)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    return block + headerBytes;
}

void *WipingAllocator::Realloc(void *original, size_t originalSize, size_t newSize) {
    if (!original)
        return Malloc(newSize);
    void *grown = Malloc(newSize);
    if (grown || newSize == 0) {
        if (grown)
            std::memcpy(grown, original, std::min(originalSize, newSize));
        Free(original);
    }
    return grown;
}

void WipingAllocator::Free(void *block) {
    if (!block)
        return;
    auto *start = static_cast<unsigned char *>(block) - headerBytes;
    std::size_t size = 0;
    std::memcpy(&size, start, sizeof size);
    sodium_memzero(start, headerBytes + size);
    std::free(start);
}

rapidjson::Document parseJsonObject(const QByteArray &bytes, const std::string &what) {
    rapidjson::Document document;
    parseObject(document, bytes, what);
    return document;
}

rapidjson::Document parseJsonObjectInPlace(QByteArray &bytes, const std::string &what) {
    rapidjson::Document document;
    parseObjectInPlace(document, bytes, what);
    return document;
}

SecretJsonObject::SecretJsonObject(QByteArray &bytes, const std::string &what) {
    parseObjectInPlace(_document, bytes, what);
}

} // namespace sepal
