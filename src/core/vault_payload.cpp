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

void writePayload(SecretStringBuffer &buffer, const QList<Entry> &entries,
                  const UnlockSettings &settings, const DateTime &savedAt) {
    ZoneOffsets::reloadLocal();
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
