#include "entry.h"

#include "json_read.h"
#include "wipe.h"

#include <QRegularExpression>

#include <algorithm>
#include <numeric>

namespace sepal {

namespace {

DateTime requiredDateTime(const rapidjson::Value &object, const char *key) {
    const auto value = DateTime::fromText(json::requiredUtf8(object, key));
    if (!value)
        throw FormatError(std::string("\"") + key + "\" is not a date-time");
    return *value;
}

void writeKey(JsonWriter &writer, const char *key) {
    writer.Key(key);
}

void writeDateTime(JsonWriter &writer, const DateTime &value) {
    char text[DateTime::maxTextSize];
    writer.String(text, rapidjson::SizeType(value.writeText(text)));
}

} // namespace

PasswordHistory PasswordHistory::fromJson(const rapidjson::Value &object) {
    if (!object.IsObject())
        throw FormatError("a history item must be an object");
    return {json::requiredString(object, "password"), requiredDateTime(object, "changedAt")};
}

void PasswordHistory::toJson(JsonWriter &writer) const {
    writer.StartObject();
    writeKey(writer, "password");
    json::writeString(writer, password);
    writeKey(writer, "changedAt");
    writeDateTime(writer, changedAt);
    writer.EndObject();
}

Entry Entry::create(const QString &title, const QString &username, const QString &password,
                    const QString &url, const QString &notes, DateTime now) {
    Entry entry;
    entry.id = newEntryId();
    entry.title = title;
    entry.username = username;
    entry.password = password;
    entry.url = url;
    entry.notes = notes;
    entry.createdAt = entry.updatedAt = entry.passwordChangedAt = now;
    return entry;
}

Entry Entry::edit(const EntryChanges &changes, DateTime now) const {
    Entry next = *this;
    next.title = changes.title.value_or(title);
    next.username = changes.username.value_or(username);
    next.url = changes.url.value_or(url);
    next.notes = changes.notes.value_or(notes);
    next.favorite = changes.favorite;
    next.updatedAt = now;
    if (changes.password && *changes.password != password) {
        next.password = *changes.password;
        next.passwordChangedAt = now;
        next.breachCount.reset();
        if (!password.isEmpty()) {
            next.history.prepend({password, passwordChangedAt});
            if (next.history.size() > maxHistory)
                next.history.resize(maxHistory);
        }
    }
    return next;
}

QString Entry::domainOf(const QString &url) {
    static const QRegularExpression scheme(QStringLiteral("^[a-zA-Z]+://"));
    QString text = url.trimmed();
    if (text.isEmpty())
        return {};
    text.remove(scheme);
    if (text.startsWith(QLatin1String("www.")))
        text.remove(0, 4);
    const qsizetype slash = text.indexOf(u'/');
    return slash < 0 ? text : text.left(slash);
}

Entry Entry::fromJson(const rapidjson::Value &object) {
    if (!object.IsObject())
        throw FormatError("an entry must be an object");
    Entry entry;
    entry.id = json::requiredString(object, "id");
    entry.title = json::optionalString(object, "title").value_or(QString());
    entry.username = json::optionalString(object, "username").value_or(QString());
    entry.password = json::optionalString(object, "password").value_or(QString());
    entry.url = json::optionalString(object, "url").value_or(QString());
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
            entry.history.append(PasswordHistory::fromJson(item));
    }
    entry.breachCount = json::optionalInt(object, "breachCount");
    return entry;
}

void Entry::toJson(JsonWriter &writer) const {
    writer.StartObject();
    const std::pair<const char *, const QString *> texts[] = {
        {"id", &id},   {"title", &title}, {"username", &username}, {"password", &password},
        {"url", &url}, {"notes", &notes}};
    for (const auto &[key, value] : texts) {
        writeKey(writer, key);
        json::writeString(writer, *value);
    }
    writeKey(writer, "favorite");
    writer.Bool(favorite);
    writeKey(writer, "createdAt");
    writeDateTime(writer, createdAt);
    writeKey(writer, "updatedAt");
    writeDateTime(writer, updatedAt);
    writeKey(writer, "passwordChangedAt");
    writeDateTime(writer, passwordChangedAt);
    writeKey(writer, "history");
    writer.StartArray();
    for (const auto &item : history)
        item.toJson(writer);
    writer.EndArray();
    writeKey(writer, "breachCount");
    if (breachCount)
        writer.Int(*breachCount);
    else
        writer.Null();
    writer.EndObject();
}

QString newEntryId() {
    return QString::fromLatin1(randomBytes(8).toHex());
}

void wipeEntries(QList<Entry> &entries) {
    // A shared list is only let go: writing to it would copy it first.
    if (entries.isDetached()) {
        for (Entry &entry : entries) {
            wipe(entry.username);
            wipe(entry.password);
            wipe(entry.notes);
            if (entry.history.isDetached()) {
                for (PasswordHistory &earlier : entry.history)
                    wipe(earlier.password);
            }
        }
    }
    entries.clear();
}

void sortEntries(QList<Entry> &entries) {
    // Lower-case each title once rather than on every comparison.
    std::vector<QString> keys;
    keys.reserve(entries.size());
    for (const auto &entry : entries)
        keys.push_back(entry.title.toLower());
    std::vector<qsizetype> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return QStringView(keys[a]).compare(QStringView(keys[b]), Qt::CaseSensitive) < 0;
    });
    QList<Entry> sorted;
    sorted.reserve(entries.size());
    for (const qsizetype index : order)
        sorted.append(std::move(entries[index]));
    entries = std::move(sorted);
}

void insertSorted(QList<Entry> &entries, Entry entry) {
    const QString key = entry.title.toLower();
    const auto place = std::upper_bound(
        entries.begin(), entries.end(), key, [](const QString &title, const Entry &other) {
            return QStringView(title).compare(other.title.toLower(), Qt::CaseSensitive) < 0;
        });
    entries.insert(place, std::move(entry));
}

UnlockSettings UnlockSettings::copyWith(const SettingsChanges &changes) const {
    UnlockSettings next = *this;
    if (changes.clearPin) {
        next.pinSalt.reset();
        next.pinHash.reset();
    } else {
        if (changes.pinSalt)
            next.pinSalt = changes.pinSalt;
        if (changes.pinHash)
            next.pinHash = changes.pinHash;
    }
    if (changes.clearTouchId)
        next.touchIdState.reset();
    if (changes.checkUpdates)
        next.checkUpdates = *changes.checkUpdates;
    return next;
}

UnlockSettings UnlockSettings::fromJson(const rapidjson::Value *value) {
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

void UnlockSettings::toJson(JsonWriter &writer) const {
    writer.StartObject();
    if (pinSalt) {
        writer.Key("pinSalt");
        json::writeBase64(writer, *pinSalt);
    }
    if (pinHash) {
        writer.Key("pinHash");
        json::writeBase64(writer, *pinHash);
    }
    if (touchIdState) {
        writer.Key("touchIdState");
        json::writeString(writer, *touchIdState);
    }
    if (!checkUpdates) {
        writer.Key("checkUpdates");
        writer.Bool(false);
    }
    writer.EndObject();
}

} // namespace sepal
