#include "json_document.h"

#include "crypto.h"
#include "utf8.h"

#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace sepal {

namespace {

// Each block starts with its size, so that Free, which is told none, knows what to zero.
constexpr std::size_t headerBytes = alignof(std::max_align_t);

// Strict: one JSON value, no NaN or comments; nesting of any depth without recursion. UTF-8 is
// checked before, in one pass: RapidJSON's own check goes a byte at a time and turns off its
// vector scan of strings, which the vault's long Base64 text needs.
constexpr unsigned strictFlags = rapidjson::kParseIterativeFlag;

template <typename Document> void requireObject(const Document &document, const std::string &what) {
    if (document.HasParseError())
        throw FormatError(what + " is not valid JSON");
    if (!document.IsObject())
        throw FormatError(what + " is not a JSON object");
}

template <typename Document>
void parseObject(Document &document, const QByteArray &bytes, const std::string &what) {
    checkJsonText(bytes, what);
    document.template Parse<strictFlags>(bytes.constData(), std::size_t(bytes.size()));
    requireObject(document, what);
}

template <typename Document>
void parseObjectInPlace(Document &document, QByteArray &bytes, const std::string &what) {
    checkJsonText(bytes, what);
    // QByteArray keeps a NUL after its bytes, where the in-place reader stops.
    document.template ParseInsitu<strictFlags>(bytes.data());
    requireObject(document, what);
}

} // namespace

void checkJsonText(const QByteArray &bytes, const std::string &what) {
    // RapidJSON reads a NUL byte as the end of the input and would ignore what follows it.
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.contains('\0'))
        throw FormatError(what + " is not valid JSON");
    if (!utf8::isValid(bytes.constData(), std::size_t(bytes.size())))
        throw FormatError(what + " is not valid UTF-8");
}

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

} // namespace sepal
