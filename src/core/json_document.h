#pragma once

#include <QByteArray>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>

#include <string>

namespace sepal {

// RapidJSON's C-runtime allocator, but every block is zeroed before it goes back, so text that
// passed through a growing buffer is not left behind in freed memory.
class WipingAllocator {
public:
    static const bool kNeedFree = true;
    void *Malloc(size_t size);
    void *Realloc(void *original, size_t originalSize, size_t newSize);
    static void Free(void *block);
};

// Refuses, as FormatError, what the strict reader below refuses before parsing: a NUL anywhere, a
// byte-order mark, and text that is not well-formed UTF-8 (overlong forms, surrogates, bytes beyond
// U+10FFFF, a character cut short). The in-place reader takes a character's remaining bytes without
// looking for the end, so this also keeps it inside the text.
void checkJsonText(const QByteArray &bytes, const std::string &what);

// Parses a whole file strictly (UTF-8 without a byte-order mark, one JSON value, no NUL, no NaN
// or comments; nesting of any depth without recursion) and requires an object at the top.
// `what` names the file in the FormatError messages ("Vault file").
rapidjson::Document parseJsonObject(const QByteArray &bytes, const std::string &what);

// The same without copying the strings: they are decoded in place inside `bytes`, and the document
// points into it, so `bytes` must outlive the document.
rapidjson::Document parseJsonObjectInPlace(QByteArray &bytes, const std::string &what);

template <typename Buffer> QByteArray toByteArray(const Buffer &buffer) {
    return QByteArray(buffer.GetString(), qsizetype(buffer.GetSize()));
}

} // namespace sepal
