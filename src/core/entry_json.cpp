#include "entry_json.h"

#include "json_read.h"

namespace sepal::entry_json {

namespace {

DateTime requiredDateTime(const rapidjson::Value &object, const char *key) {
    const auto value = DateTime::fromText(json::requiredUtf8(object, key));
    if (!value)
        throw FormatError(std::string("\"") + key + "\" is not a date-time");
    return *value;
}

QString optionalText(const rapidjson::Value &object, const char *key, SharedTexts *shared) {
    const std::optional<std::string_view> utf8 = json::optionalUtf8(object, key);
    if (!utf8)
        return {};
    return shared ? shared->text(*utf8) : QString::fromUtf8(utf8->data(), qsizetype(utf8->size()));
}

void writeDateTime(JsonWriter &writer, const DateTime &value) {
    char text[DateTime::maxTextSize];
    writer.String(text, rapidjson::SizeType(value.writeText(text)));
}

} // namespace

PasswordHistory readHistory(const rapidjson::Value &object) {
    if (!object.IsObject())
        throw FormatError("a history item must be an object");
    return {json::requiredString(object, "password"), requiredDateTime(object, "changedAt")};
}

void write(JsonWriter &writer, const PasswordHistory &history) {
    writer.StartObject();
    writer.Key("password");
    json::writeString(writer, history.password);
    writer.Key("changedAt");
    writeDateTime(writer, history.changedAt);
    writer.EndObject();
}

Entry readEntry(const rapidjson::Value &object, SharedTexts *shared) {
    if (!object.IsObject())
        throw FormatError("an entry must be an object");
    Entry entry;
    entry.id = json::requiredString(object, "id");
    entry.title = optionalText(object, "title", shared);
    entry.username = optionalText(object, "username", shared);
    entry.password = json::optionalString(object, "password").value_or(QString());
    entry.url = optionalText(object, "url", shared);
    entry.notes = json::optionalString(object, "notes").value_or(QString());
    entry.favorite = json::optionalBool(object, "favorite").value_or(false);
    entry.createdAt = requiredDateTime(object, "createdAt");
    entry.updatedAt = requiredDateTime(object, "updatedAt");
    entry.passwordChangedAt = requiredDateTime(object, "passwordChangedAt");
    if (const auto *history = json::member(object, "history"); history && !history->IsNull()) {
        if (!history->IsArray())
            throw FormatError("\"history\" must be an array");
        entry.history.reserve(history->Size());
        for (const auto &item : history->GetArray())
            entry.history.append(readHistory(item));
    }
    entry.breachCount = json::optionalInt(object, "breachCount");
    entry.totp = json::optionalString(object, "totp").value_or(QString());
    return entry;
}

void write(JsonWriter &writer, const Entry &entry) {
    writer.StartObject();
    const std::pair<const char *, const QString *> texts[] = {{"id", &entry.id},
                                                              {"title", &entry.title},
                                                              {"username", &entry.username},
                                                              {"password", &entry.password},
                                                              {"url", &entry.url},
                                                              {"notes", &entry.notes}};
    for (const auto &[key, value] : texts) {
        writer.Key(key);
        json::writeString(writer, *value);
    }
    writer.Key("favorite");
    writer.Bool(entry.favorite);
    writer.Key("createdAt");
    writeDateTime(writer, entry.createdAt);
    writer.Key("updatedAt");
    writeDateTime(writer, entry.updatedAt);
    writer.Key("passwordChangedAt");
    writeDateTime(writer, entry.passwordChangedAt);
    writer.Key("history");
    writer.StartArray();
    for (const auto &item : entry.history)
        write(writer, item);
    writer.EndArray();
    writer.Key("breachCount");
    if (entry.breachCount)
        writer.Int(*entry.breachCount);
    else
        writer.Null();
    // Only when set, so that a vault without two-factor secrets keeps its earlier form.
    if (!entry.totp.isEmpty()) {
        writer.Key("totp");
        json::writeString(writer, entry.totp);
    }
    writer.EndObject();
}

UnlockSettings readSettings(const rapidjson::Value *value) {
    UnlockSettings settings;
    if (!value || value->IsNull())
        return settings;
    if (!value->IsObject())
        throw FormatError("\"settings\" must be an object");
    if (const auto salt = json::optionalString(*value, "pinSalt"))
        settings.pinSalt = json::base64(*salt, "pinSalt");
    if (const auto hash = json::optionalString(*value, "pinHash"))
        settings.pinHash = json::base64(*hash, "pinHash");
    settings.touchIdState = json::optionalString(*value, "touchIdState");
    settings.checkUpdates = json::optionalBool(*value, "checkUpdates").value_or(true);
    return settings;
}

void write(JsonWriter &writer, const UnlockSettings &settings) {
    writer.StartObject();
    if (settings.pinSalt) {
        writer.Key("pinSalt");
        json::writeBase64(writer, *settings.pinSalt);
    }
    if (settings.pinHash) {
        writer.Key("pinHash");
        json::writeBase64(writer, *settings.pinHash);
    }
    if (settings.touchIdState) {
        writer.Key("touchIdState");
        json::writeString(writer, *settings.touchIdState);
    }
    if (!settings.checkUpdates) {
        writer.Key("checkUpdates");
        writer.Bool(false);
    }
    writer.EndObject();
}

} // namespace sepal::entry_json
