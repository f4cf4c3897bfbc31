#pragma once

#include "crypto.h"
#include "json_document.h"
#include "json_writer.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string_view>

// Strict readers for members of a RapidJSON object: a member of the wrong type is a FormatError.
namespace sepal::json {

// The member, or nullptr when it is missing.
const rapidjson::Value *member(const rapidjson::Value &object, const char *key);

QString requiredString(const rapidjson::Value &object, const char *key);
// The string's UTF-8 bytes as the document holds them.
std::string_view requiredUtf8(const rapidjson::Value &object, const char *key);
// Missing or null reads as none.
std::optional<QString> optionalString(const rapidjson::Value &object, const char *key);
std::optional<std::string_view> optionalUtf8(const rapidjson::Value &object, const char *key);
std::optional<bool> optionalBool(const rapidjson::Value &object, const char *key);
std::optional<int> optionalInt(const rapidjson::Value &object, const char *key);

// The same for a member found already: `value` is nullptr when it is missing, `key` names it.
QString requiredString(const rapidjson::Value *value, const char *key);
std::string_view requiredUtf8(const rapidjson::Value *value, const char *key);
std::optional<QString> optionalString(const rapidjson::Value *value, const char *key);
std::optional<std::string_view> optionalUtf8(const rapidjson::Value *value, const char *key);
std::optional<bool> optionalBool(const rapidjson::Value *value, const char *key);
std::optional<int> optionalInt(const rapidjson::Value *value, const char *key);
QByteArray base64(const QString &text, const char *key);

void writeString(JsonWriter &writer, const QString &text);
void writeBase64(JsonWriter &writer, const QByteArray &bytes);

} // namespace sepal::json
