/*
 * Reads typed members out of parsed JSON and writes strings back. The readers that take an object
 * only look the member up and pass it to the overload taking a pointer, where the type checks are
 * made, so both forms agree on missing, null and wrong values. Results of type QString are built
 * from the document's UTF-8, while the string_view ones point into the document. Failures are
 * FormatErrors that name the key but not the value.
 */
#include "json_read.h"

#include "base64.h"
#include "utf8_text.h"
#include "wipe.h"

#include <sodium.h>

namespace sepal::json {

namespace {

// Never returns, which the readers rely on: they use the value right after the check that calls
// this.
[[noreturn]] void wrongType(const char *key, const char *expected) {
    throw FormatError(std::string("\"") + key + "\" must be " + expected);
}

// As QString::toUtf8, a lone surrogate included ("?"); `out` has room for three bytes per unit.
char *encodeUtf8(QStringView text, char *out) {
    // Advances the caller's `out` through the reference, so the final pointer marks the end of the
    // text.
    const auto put = [&out](char32_t c) { *out++ = char(c); };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i].unicode();
        if (unit < 0x80) {
            put(unit);
        } else if (unit < 0x800) {
            // Two bytes, for example U+00E9 as C3 A9.
            put(0xC0 | unit >> 6);
            put(0x80 | (unit & 0x3F));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
                   text[i + 1].isLowSurrogate()) {
            // Takes both halves of the pair, hence the extra step of i. Four bytes for two units
            // stay within the three per unit that `out` must hold.
            const char32_t code = QChar::surrogateToUcs4(char16_t(unit), text[++i].unicode());
            put(0xF0 | code >> 18);
            put(0x80 | (code >> 12 & 0x3F));
            put(0x80 | (code >> 6 & 0x3F));
            put(0x80 | (code & 0x3F));
        } else if (QChar::isSurrogate(unit)) {
            put(U'?');
        } else {
            // Three bytes, the most a single unit can need: U+20AC gives E2 82 AC.
            put(0xE0 | unit >> 12);
            put(0x80 | (unit >> 6 & 0x3F));
            put(0x80 | (unit & 0x3F));
        }
    }
    return out;
}

QString toQString(const rapidjson::Value &value) {
    // The length is passed along because a JSON string may contain an escaped NUL, where a search
    // for the terminator would stop early.
    return textFromUtf8({value.GetString(), value.GetStringLength()});
}

} // namespace

// The object must really be a JSON object, as FindMember requires. With a repeated key the first
// one is found. The pointer leads into the document and is good only while that value stays in
// place.
const rapidjson::Value *member(const rapidjson::Value &object, const char *key) {
    const auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

QString requiredString(const rapidjson::Value *value, const char *key) {
    if (!value || !value->IsString())
        wrongType(key, "a string");
    return toQString(*value);
}

// The view copies nothing, so it must not be used once the document is gone or parsed anew.
std::string_view requiredUtf8(const rapidjson::Value *value, const char *key) {
    if (!value || !value->IsString())
        wrongType(key, "a string");
    return {value->GetString(), value->GetStringLength()};
}

// Only a missing member or null counts as none; a value of another type still throws.
std::optional<QString> optionalString(const rapidjson::Value *value, const char *key) {
    if (!value || value->IsNull())
        return std::nullopt;
    if (!value->IsString())
        wrongType(key, "a string");
    return toQString(*value);
}

std::optional<std::string_view> optionalUtf8(const rapidjson::Value *value, const char *key) {
    if (!value || value->IsNull())
        return std::nullopt;
    if (!value->IsString())
        wrongType(key, "a string");
    return std::string_view(value->GetString(), value->GetStringLength());
}

std::optional<bool> optionalBool(const rapidjson::Value *value, const char *key) {
    if (!value || value->IsNull())
        return std::nullopt;
    if (!value->IsBool())
        wrongType(key, "a boolean");
    return value->GetBool();
}

std::optional<int> optionalInt(const rapidjson::Value *value, const char *key) {
    if (!value || value->IsNull())
        return std::nullopt;
    // IsInt refuses 3.0, which is read as a double, and 2147483648, which does not fit an int;
    // neither is rounded or cut.
    if (!value->IsInt())
        wrongType(key, "an integer");
    return value->GetInt();
}

// From here on the overloads take the whole object. A missing member reaches the pointer form as
// nullptr, which throws for required values and gives none for optional ones.
QString requiredString(const rapidjson::Value &object, const char *key) {
    return requiredString(member(object, key), key);
}

std::string_view requiredUtf8(const rapidjson::Value &object, const char *key) {
    return requiredUtf8(member(object, key), key);
}

std::optional<QString> optionalString(const rapidjson::Value &object, const char *key) {
    return optionalString(member(object, key), key);
}

std::optional<std::string_view> optionalUtf8(const rapidjson::Value &object, const char *key) {
    return optionalUtf8(member(object, key), key);
}

std::optional<bool> optionalBool(const rapidjson::Value &object, const char *key) {
    return optionalBool(member(object, key), key);
}

std::optional<int> optionalInt(const rapidjson::Value &object, const char *key) {
    return optionalInt(member(object, key), key);
}

QByteArray base64(const QString &text, const char *key) {
    // Base64 uses ASCII characters only, so valid text passes through Latin-1 unchanged at one
    // byte each.
    const QByteArray latin1 = text.toLatin1();
    auto decoded = base64::decode(std::string_view(latin1.constData(), std::size_t(latin1.size())));
    if (!decoded)
        throw FormatError(std::string("\"") + key + "\" is not valid Base64");
    return *decoded;
}

void writeString(JsonWriter &writer, const QString &text) {
    // Most texts fit a buffer on the stack, which spares a heap copy of each secret per save.
    constexpr qsizetype stackUnits = 128;
    // Counted in UTF-16 units, not bytes: 128 units can need up to 384 bytes, which is what the
    // stack buffer holds.
    if (text.size() > stackUnits) {
        QByteArray utf8 = text.toUtf8();
        const auto wipeUtf8 = wipeOnExit(utf8);
        writer.String(utf8.constData(), rapidjson::SizeType(utf8.size()));
        return;
    }
    char utf8[3 * stackUnits];
    const char *end = encodeUtf8(text, utf8);
    writer.String(utf8, rapidjson::SizeType(end - utf8));
    // Must follow the write, which reads the buffer. Only the part that was filled is cleared, and
    // sodium_memzero is not optimised away as a plain memset before return could be.
    sodium_memzero(utf8, std::size_t(end - utf8));
}

void writeBase64(JsonWriter &writer, const QByteArray &bytes) {
    const QByteArray encoded = base64::encode(bytes);
    writer.String(encoded.constData(), rapidjson::SizeType(encoded.size()));
}

} // namespace sepal::json
