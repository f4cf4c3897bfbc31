#pragma once

#include "json_document.h"

#include <QByteArray>

#include <optional>
#include <string>
#include <string_view>

namespace sepal {

// Reads a JSON object held in `bytes` one member at a time, in place, with the same strictness
// as parseJsonObjectInPlace. Each value goes into one small document whose memory is reused, so
// a large text needs no document of its whole size. Strings stay inside `bytes` (the caller zeroes
// them); the working memory is zeroed as it is freed. Malformed text throws FormatError when it is
// reached, named by `what`.
class JsonObjectStream final {
public:
    JsonObjectStream(QByteArray &bytes, std::string what);
    // The rest of an array, read from the ',' before one of its elements, as when the whole text
    // is read: its elements follow from nextElement; `bytes` was checked by the whole text's
    // stream.
    struct ArrayRest {};
    JsonObjectStream(char *separator, std::string what, ArrayRest);
    ~JsonObjectStream();
    JsonObjectStream(const JsonObjectStream &) = delete;
    JsonObjectStream &operator=(const JsonObjectStream &) = delete;

    // The next member's name, or none after the last, when the text is checked to its end.
    // A value left unread is skipped.
    std::optional<std::string_view> nextName();
    // The current member's value, valid until the next call.
    const rapidjson::Value &value();
    // Whether the current member's value is an array; then its elements follow one by one from
    // nextElement, each valid until the next call, and nullptr after the last.
    bool enterArray();
    const rapidjson::Value *nextElement();
    // nextElement gives nullptr on reaching this ',' between two elements, whose rest another
    // stream reads; continueAfter then goes on after that array's end.
    void stopElementsAt(const char *separator) { _elementsEnd = separator; }
    bool stoppedAt(const char *separator) const { return _inArray && _next == separator; }
    void continueAfter(char *arrayEnd);
    // Where reading has come to in `bytes`: the text before it is not read again.
    char *position() const { return _next; }

private:
    // The values hold only pointers into `bytes`, no text, so the pool's blocks need no zeroing.
    using Pool = rapidjson::MemoryPoolAllocator<>;
    using Document = rapidjson::GenericDocument<rapidjson::UTF8<>, Pool, WipingAllocator>;

    [[noreturn]] void fail(const char *problem) const;
    void skipBlanks();
    void expect(char c);
    const Document &parseValue();

    std::string _what;
    char *_next;
    bool _firstMember = true;
    bool _valueUnread = false;
    bool _inArray = false;
    bool _firstElement = false;
    const char *_elementsEnd = nullptr;
    // One entry's document fits here, so most values need no heap at all.
    alignas(16) char _buffer[8192];
    WipingAllocator _stackAllocator;
    Pool _pool;
    Document _document;
};

// The first ',' at or after `from` that separates two elements of the array whose elements start
// at `elements`, found by following its nesting and its strings with their escapes; nullptr when
// the array ends before it. The text is NUL-terminated and holds no other NUL.
char *findElementSeparator(char *elements, const char *from);

} // namespace sepal
