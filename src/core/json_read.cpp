#include "json_read.h"

#include "base64.h"
#include "wipe.h"

namespace sepal::json {

namespace {

[[noreturn]] void wrongType(const char *key, const char *expected) {
    throw FormatError(std::string("\"") + key + "\" must be " + expected);
}

QString toQString(const rapidjson::Value &value) {
    return QString::fromUtf8(value.GetString(), qsizetype(value.GetStringLength()));
}

} // namespace

const rapidjson::Value *member(const rapidjson::Value &object, const char *key) {
    const auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

QString requiredString(const rapidjson::Value &object, const char *key) {
    const auto *value = member(object, key);
    if (!value || !value->IsString())
        wrongType(key, "a string");
    return toQString(*value);
}

std::string_view requiredUtf8(const rapidjson::Value &object, const char *key) {
    const auto *value = member(object, key);
    if (!value || !value->IsString())
        wrongType(key, "a string");
    return {value->GetString(), value->GetStringLength()};
}

std::optional<QString> optionalString(const rapidjson::Value &object, const char *key) {
    const auto *value = member(object, key);
    if (!value || value->IsNull())
        return std::nullopt;
    if (!value->IsString())
        wrongType(key, "a string");
    return toQString(*value);
}

std::optional<bool> optionalBool(const rapidjson::Value &object, const char *key) {
    const auto *value = member(object, key);
    if (!value || value->IsNull())
        return std::nullopt;
    if (!value->IsBool())
        wrongType(key, "a boolean");
    return value->GetBool();
}

std::optional<int> optionalInt(const rapidjson::Value &object, const char *key) {
    const auto *value = member(object, key);
    if (!value || value->IsNull())
        return std::nullopt;
    if (!value->IsInt())
        wrongType(key, "an integer");
    return value->GetInt();
}

QByteArray base64(const QString &text, const char *key) {
    const QByteArray latin1 = text.toLatin1();
    auto decoded = base64::decode(std::string_view(latin1.constData(), std::size_t(latin1.size())));
    if (!decoded)
        throw FormatError(std::string("\"") + key + "\" is not valid Base64");
    return *decoded;
}

void writeString(JsonWriter &writer, const QString &text) {
    QByteArray utf8 = text.toUtf8();
    const auto wipeUtf8 = wipeOnExit(utf8);
    writer.String(utf8.constData(), rapidjson::SizeType(utf8.size()));
}

void writeBase64(JsonWriter &writer, const QByteArray &bytes) {
    const QByteArray encoded = base64::encode(bytes);
    writer.String(encoded.constData(), rapidjson::SizeType(encoded.size()));
}

} // namespace sepal::json
