#include "vault_payload.h"

#include "wipe.h"
#include "zone_offsets.h"

namespace sepal {

VaultPayload readPayload(QByteArray utf8) {
    const auto wipeText = wipeOnExit(utf8);
    // Stored times are local times: each unlock and save reads them in the zone the system has now.
    ZoneOffsets::reloadLocal();
    const SecretJsonObject document(utf8, "The vault's content");
    const rapidjson::Value &root = document.root();
    const auto entries = root.FindMember("entries");
    if (entries == root.MemberEnd() || !entries->value.IsArray())
        throw FormatError("The vault's content is damaged");

    VaultPayload payload;
    const auto settings = root.FindMember("settings");
    payload.settings =
        UnlockSettings::fromJson(settings == root.MemberEnd() ? nullptr : &settings->value);
    payload.entries.reserve(entries->value.Size());
    for (const auto &item : entries->value.GetArray())
        payload.entries.append(Entry::fromJson(item));
    return payload;
}

void writePayload(SecretText &buffer, const QList<Entry> &entries, const UnlockSettings &settings,
                  const DateTime &savedAt) {
    ZoneOffsets::reloadLocal();
    // About the final size at once: each step of a growing buffer copies the text and zeroes the
    // old block, and a large vault would take many steps.
    std::size_t estimate = 256;
    for (const auto &entry : entries) {
        estimate +=
            260 + std::size_t(entry.id.size() + entry.title.size() + entry.username.size() +
                              entry.password.size() + entry.url.size() + entry.notes.size());
        for (const auto &earlier : entry.history)
            estimate += 60 + std::size_t(earlier.password.size());
    }
    buffer.Reserve(estimate + estimate / 8);
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("entries");
    writer.StartArray();
    for (const auto &entry : entries)
        entry.toJson(writer);
    writer.EndArray();
    writer.Key("settings");
    settings.toJson(writer);
    writer.Key("savedAt");
    const QByteArray savedAtText = savedAt.toText().toLatin1();
    writer.String(savedAtText.constData(), rapidjson::SizeType(savedAtText.size()));
    writer.EndObject();
}

} // namespace sepal
