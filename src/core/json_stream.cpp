/*
 * Reads a JSON object member by member from text that is decoded in place, so that only one value
 * is held as a document at a time. A caller alternates nextName with value, or with enterArray and
 * repeated nextElement calls; whatever it leaves unread is parsed and dropped by the next
 * nextName. All of them move the one cursor _next and reuse the one _document, so each parse ends
 * the life of the value returned before. findElementSeparator finds a comma at which an array can
 * be divided, and the constructor taking a separator starts a reader there.
 */
#include "json_stream.h"

#include "crypto.h"

#include <sodium.h>

#include <cstring>

namespace sepal {

namespace {

// One value at a time, so the reader stops where the value ends.
constexpr unsigned valueFlags = rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag |
                                rapidjson::kParseStopWhenDoneFlag;

} // namespace

// The text is changed by reading and must outlive the stream.
JsonObjectStream::JsonObjectStream(QByteArray &bytes, std::string what)
    : _what(std::move(what)), _next(nullptr), _pool(_buffer, sizeof _buffer, 64 * 1024),
      _document(&_pool, 1024, &_stackAllocator) {
    checkJsonText(bytes, _what);
    // QByteArray keeps a NUL after its bytes, where the in-place reader stops.
    _next = bytes.data();
    skipBlanks();
    if (*_next != '{') {
        // Read whole, to tell another JSON value from text that is none.
        _document.ParseInsitu<rapidjson::kParseIterativeFlag>(_next);
        fail(_document.HasParseError() ? "is not valid JSON" : "is not a JSON object");
    }
    ++_next;
}

// Starts inside an array, at the comma between two elements. The text is not checked here, so it
// must have passed checkJsonText already.
JsonObjectStream::JsonObjectStream(char *separator, std::string what, ArrayRest)
    : _what(std::move(what)), _next(separator), _firstMember(false), _inArray(true),
      _pool(_buffer, sizeof _buffer, 64 * 1024), _document(&_pool, 1024, &_stackAllocator) {}

JsonObjectStream::~JsonObjectStream() {
    _document.SetNull();
    _pool.Clear();
    // The pool's first block lies in this member and is not freed by Clear, so what parsing left
    // there is zeroed here.
    sodium_memzero(_buffer, sizeof _buffer);
}

void JsonObjectStream::fail(const char *problem) const {
    throw FormatError(_what + " " + problem);
}

void JsonObjectStream::skipBlanks() {
    // Needs no length check, because the NUL after the text is not a blank and stops the loop.
    while (*_next == ' ' || *_next == '\t' || *_next == '\n' || *_next == '\r')
        ++_next;
}

// Skips blanks on both sides, so callers such as enterArray can look straight at the next token.
void JsonObjectStream::expect(char c) {
    skipBlanks();
    if (*_next != c)
        fail("is not valid JSON");
    ++_next;
    skipBlanks();
}

const JsonObjectStream::Document &JsonObjectStream::parseValue() {
    _document.SetNull();
    _pool.Clear();
    rapidjson::InsituStringStream stream(_next);
    _document.ParseStream<valueFlags, rapidjson::UTF8<>>(stream);
    if (_document.HasParseError())
        fail("is not valid JSON");
    // Moves to just past the value, where the stop-when-done flag leaves the stream.
    _next = stream.src_;
    return _document;
}

std::optional<std::string_view> JsonObjectStream::nextName() {
    if (_inArray) {
        // Skipped elements are still parsed, so malformed text among them is not missed.
        while (nextElement()) {
        }
    } else if (_valueUnread) {
        value();
    }
    skipBlanks();
    if (*_next == '}') {
        ++_next;
        skipBlanks();
        if (*_next != '\0')
            fail("is not valid JSON");
        return std::nullopt;
    }
    if (!_firstMember)
        expect(',');
    _firstMember = false;
    // Also refuses a trailing comma: in {"a":1,} the character after it is the closing brace.
    if (*_next != '"')
        fail("is not valid JSON");
    const Document &name = parseValue();
    expect(':');
    _valueUnread = true;
    // In-place parsing puts the name inside the text itself, so the view stays good after value()
    // replaces the document.
    return std::string_view(name.GetString(), name.GetStringLength());
}

const rapidjson::Value &JsonObjectStream::value() {
    _valueUnread = false;
    return parseValue();
}

bool JsonObjectStream::enterArray() {
    // On false nothing has moved, and the caller can still read the member with value().
    if (*_next != '[')
        return false;
    ++_next;
    _valueUnread = false;
    _inArray = true;
    _firstElement = true;
    return true;
}

const rapidjson::Value *JsonObjectStream::nextElement() {
    if (!_inArray)
        return nullptr;
    skipBlanks();
    if (*_next == ']') {
        ++_next;
        _inArray = false;
        return nullptr;
    }
    if (_elementsEnd && _next >= _elementsEnd) {
        // Passed without meeting it only if the separator was not where an element ends.
        if (_next != _elementsEnd)
            fail("is not valid JSON");
        // _inArray stays set, so further calls also end here until continueAfter moves the stream
        // on.
        return nullptr;
    }
    if (!_firstElement)
        expect(',');
    _firstElement = false;
    return &parseValue();
}

// arrayEnd must lie just past the closing bracket, since nextName then looks for a comma or the
// closing brace.
void JsonObjectStream::continueAfter(char *arrayEnd) {
    _next = arrayEnd;
    _inArray = false;
    _elementsEnd = nullptr;
}

// Returns the first comma between elements at or after `from`, or nullptr when the array or the
// text ends first. In 1,[2,3],4] with `from` at the 2, the comma at offset 4 is nested, so offset
// 7 is returned. Counting starts at `elements` because depth and quotes at `from` are not known
// otherwise. The stretch must not have been parsed in place yet, as that rewrites its strings.
char *findElementSeparator(char *elements, const char *from) {
    int depth = 0;
    for (char *at = elements;; ++at) {
        switch (*at) {
        case '\0':
            return nullptr;
        case '"':
            // To the closing quote: one that follows an even run of backslashes.
            for (;;) {
                at = std::strchr(at + 1, '"');
                if (!at)
                    return nullptr;
                const char *escapes = at;
                // Stops at the opening quote at the latest. Two backslashes before a quote are an
                // escaped backslash, so the quote closes; a single one escapes the quote, and the
                // search goes on.
                while (escapes[-1] == '\\')
                    --escapes;
                if ((at - escapes) % 2 == 0)
                    break;
            }
            break;
        case '[':
        case '{':
            ++depth;
            break;
        case ']':
        case '}':
            // Falls below zero at the bracket that closes the array itself. Kinds of bracket are
            // not matched here; parsing the elements does that.
            if (--depth < 0)
                return nullptr;
            break;
        case ',':
            if (depth == 0 && at >= from)
                return at;
            break;
        default:
            break;
        }
    }
}

} // namespace sepal
