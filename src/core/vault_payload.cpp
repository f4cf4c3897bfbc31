#include "vault_payload.h"

#include "entry_json.h"
#include "heap.h"
#include "json_stream.h"
#include "zone_offsets.h"

#include <sodium.h>

namespace sepal {

namespace {

// A vault's text is more than half the size of the entries read from it: what has become entries
// is zeroed and its memory handed back as reading goes on, so the two are never held whole at once.
class ReadTextWiper final {
public:
    explicit ReadTextWiper(QByteArray &text) : _text(text) {}
    ReadTextWiper(const ReadTextWiper &) = delete;
    ReadTextWiper &operator=(const ReadTextWiper &) = delete;
    ~ReadTextWiper() {
        // Text shared with another holder is only let go; the last holder wipes it.
        if (_text.isDetached() && !_text.isEmpty())
            wipeUpTo(_text.data() + _text.size());
        _text.clear();
    }

    // Everything before `upTo` has been read; done once a good stretch has gathered.
    void read(char *upTo) {
        if (upTo - (_text.data() + _wiped) >= stretch) {
            char *from = _text.data() + _wiped;
            wipeUpTo(upTo);
            releaseZeroedPages(from, upTo);
        }
    }

private:
    static constexpr qsizetype stretch = 1 << 20;

    void wipeUpTo(char *upTo) {
        char *from = _text.data() + _wiped;
        sodium_memzero(from, std::size_t(upTo - from));
        _wiped = upTo - _text.data();
    }

    QByteArray &_text;
    qsizetype _wiped = 0;
};

} // namespace

VaultPayload readPayload(QByteArray utf8) {
    ReadTextWiper wipeText(utf8);
    // Stored times are local times: each unlock and save reads them in the zone the system has now.
    ZoneOffsets::reloadLocal();
    // Each entry becomes a record as soon as it is read, from a document of that entry alone.
    // Malformed text anywhere still outranks a bad member, and a missing list a bad setting, which
    // outranks a bad entry, as when the whole text was read first.
    JsonObjectStream stream(utf8, "The vault's content");
    VaultPayload payload;
    SharedTexts shared;
    bool entriesSeen = false;
    bool entriesListed = false;
    bool settingsSeen = false;
    std::exception_ptr settingsError;
    std::exception_ptr entryError;
    // Names repeat only in a damaged file; the first one counts.
    while (const auto name = stream.nextName()) {
        if (*name == "entries" && !entriesSeen) {
            entriesSeen = true;
            entriesListed = stream.enterArray();
            // About the count, so that a large vault's list grows seldom.
            if (entriesListed)
                payload.entries.reserve(utf8.size() / 512);
            while (const rapidjson::Value *item = stream.nextElement()) {
                if (entryError)
                    continue;
                try {
                    payload.entries.append(entry_json::readEntry(*item, &shared));
                } catch (const FormatError &) {
                    entryError = std::current_exception();
                }
                wipeText.read(stream.position());
            }
        } else if (*name == "settings" && !settingsSeen) {
            settingsSeen = true;
            try {
                payload.settings = entry_json::readSettings(&stream.value());
            } catch (const FormatError &) {
                settingsError = std::current_exception();
            }
        }
    }
    const std::exception_ptr error =
        !entriesListed  ? std::make_exception_ptr(FormatError("The vault's content is damaged"))
        : settingsError ? settingsError
                        : entryError;
    shared.clear();
    if (error) {
        wipeEntries(payload.entries);
        std::rethrow_exception(error);
    }
    return payload;
}

void writePayload(SecretText &buffer, const QList<Entry> &entries, const UnlockSettings &settings,
                  const DateTime &savedAt) {
    ZoneOffsets::reloadLocal();
    // About the final size at once: each step of a growing buffer copies the text and zeroes the
    // old block, and a large vault would take many steps.
    std::size_t estimate = 256;
    for (const auto &entry : entries) {
        estimate += 260 + std::size_t(entry.id.size() + entry.title.size() + entry.username.size() +
                                      entry.password.size() + entry.url.size() +
                                      entry.notes.size() + entry.totp.size());
        for (const auto &earlier : entry.history)
            estimate += 60 + std::size_t(earlier.password.size());
    }
    buffer.Reserve(estimate + estimate / 8);
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("entries");
    writer.StartArray();
    for (const auto &entry : entries)
        entry_json::write(writer, entry);
    writer.EndArray();
    writer.Key("settings");
    entry_json::write(writer, settings);
    writer.Key("savedAt");
    const QByteArray savedAtText = savedAt.toText().toLatin1();
    writer.String(savedAtText.constData(), rapidjson::SizeType(savedAtText.size()));
    writer.EndObject();
}

} // namespace sepal
