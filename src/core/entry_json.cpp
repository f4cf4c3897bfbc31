/*
 * Reads entries, earlier passwords and unlock settings from parsed JSON, and writes them back
 * through a JsonWriter. readEntry first gathers pointers to the known members in one pass, then
 * converts them one by one, handing history items to readHistory; the write overloads use the same
 * member names. Malformed input found here throws FormatError, so a bad entry fails as a whole.
 * Some values are left out on writing when unset or at their default, and reading fills them in
 * again.
 */
#include "entry_json.h"

#include "json_read.h"
#include "utf8_text.h"

#include <array>
#include <string_view>

namespace sepal::entry_json {

namespace {

// A text that is no date-time fails the read instead of leaving the default DateTime, which would
// pass for 1970.
DateTime requiredDateTime(const rapidjson::Value *member, const char *key) {
    const auto value = DateTime::fromText(json::requiredUtf8(member, key));
    if (!value)
        throw FormatError(std::string("\"") + key + "\" is not a date-time");
    return *value;
}

QString optionalText(const rapidjson::Value *member, const char *key, SharedTexts *shared) {
    const std::optional<std::string_view> utf8 = json::optionalUtf8(member, key);
    if (!utf8)
        return {};
    // With a pool, the text comes from it; without one, it is converted on its own. readEntry
    // sends title, user name and URL this way, but not the password, notes or two-factor secret.
    return shared ? shared->text(*utf8) : textFromUtf8(*utf8);
}

// An entry's members, found in one pass over the object rather than by a search for each; as
// with such a search, the first of duplicate names counts.
class EntryMembers final {
public:
    // Each value is an index into names and _values, so the order here must match that of names.
    // fieldCount stays last: it sizes both arrays and bounds the search.
    enum Field {
        id,
        title,
        username,
        password,
        url,
        notes,
        favorite,
        createdAt,
        updatedAt,
        passwordChangedAt,
        history,
        breachCount,
        totp,
        fieldCount
    };

    // The value must be an object, which readEntry checks first. Only pointers into it are kept,
    // so it must outlive this and stay unchanged. Unknown names match no field and are skipped.
    explicit EntryMembers(const rapidjson::Value &object) {
        for (const auto &member : object.GetObject()) {
            const std::string_view key(member.name.GetString(), member.name.GetStringLength());
            for (int field = 0; field < fieldCount; ++field) {
                if (key == names[field]) {
                    if (!_values[field])
                        _values[field] = &member.value;
                    break;
                }
            }
        }
    }

    const rapidjson::Value *operator[](Field field) const { return _values[field]; }

private:
    static constexpr std::array<std::string_view, fieldCount> names = {
        "id",      "title",       "username",  "password",  "url",
        "notes",   "favorite",    "createdAt", "updatedAt", "passwordChangedAt",
        "history", "breachCount", "totp"};
    std::array<const rapidjson::Value *, fieldCount> _values{};
};

void writeDateTime(JsonWriter &writer, const DateTime &value) {
    char text[DateTime::maxTextSize];
    writer.String(text, rapidjson::SizeType(value.writeText(text)));
}

} // namespace

PasswordHistory readHistory(const rapidjson::Value &object) {
    if (!object.IsObject())
        throw FormatError("a history item must be an object");
    // Both members are read as required here, while an entry's own password falls back to an empty
    // string.
    return {json::requiredString(object, "password"),
            requiredDateTime(json::member(object, "changedAt"), "changedAt")};
}

void write(JsonWriter &writer, const PasswordHistory &history) {
    writer.StartObject();
    writer.Key("password");
    json::writeString(writer, history.password);
    writer.Key("changedAt");
    writeDateTime(writer, history.changedAt);
    writer.EndObject();
}

// The identifier and the three times are required; missing texts become empty and a missing
// favorite false. Without a pool, shared is null.
Entry readEntry(const rapidjson::Value &object, SharedTexts *shared) {
    if (!object.IsObject())
        throw FormatError("an entry must be an object");
    using Field = EntryMembers::Field;
    const EntryMembers members(object);
    const auto text = [&members](Field field, const char *key) {
        return json::optionalString(members[field], key).value_or(QString());
    };
    Entry entry;
    entry.id = json::requiredString(members[Field::id], "id");
    entry.title = optionalText(members[Field::title], "title", shared);
    entry.username = optionalText(members[Field::username], "username", shared);
    entry.password = text(Field::password, "password");
    entry.url = optionalText(members[Field::url], "url", shared);
    entry.notes = text(Field::notes, "notes");
    entry.favorite = json::optionalBool(members[Field::favorite], "favorite").value_or(false);
    entry.createdAt = requiredDateTime(members[Field::createdAt], "createdAt");
    entry.updatedAt = requiredDateTime(members[Field::updatedAt], "updatedAt");
    entry.passwordChangedAt =
        requiredDateTime(members[Field::passwordChangedAt], "passwordChangedAt");
    // A missing history and a null one both mean no earlier passwords; another type is an error.
    // Items keep the order of the file, and a list longer than Entry::maxHistory is not cut here.
    if (const auto *history = members[Field::history]; history && !history->IsNull()) {
        if (!history->IsArray())
            throw FormatError("\"history\" must be an array");
        entry.history.reserve(history->Size());
        for (const auto &item : history->GetArray())
            entry.history.append(readHistory(item));
    }
    // Stays unset without a count, which is not the same as 0.
    entry.breachCount = json::optionalInt(members[Field::breachCount], "breachCount");
    entry.totp = text(Field::totp, "totp");
    return entry;
}

void write(JsonWriter &writer, const Entry &entry) {
    writer.StartObject();
    // Pointers avoid copying the texts. All six are written even when empty, in this order.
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
    // The key is already out, so a value has to follow; an unset count becomes null.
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

// No settings at all, or null, gives the defaults: no PIN, no touchIdState, and checkUpdates on.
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
    // Absent means true, the counterpart of write, which puts the member out only when it is
    // false.
    settings.checkUpdates = json::optionalBool(*value, "checkUpdates").value_or(true);
    return settings;
}

// Leaves out whatever is unset or at its default, so default settings become an empty object.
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
