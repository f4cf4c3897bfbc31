#include "vault_payload.h"

#include "entry_json.h"
#include "heap.h"
#include "json_stream.h"
#include "shared_texts.h"
#include "zone_offsets.h"

#include <QtConcurrent/QtConcurrentRun>

#include <sodium.h>

#include <optional>
#include <string>

namespace sepal {

namespace {

// A vault's text is more than half the size of the entries read from it: what has become entries
// is zeroed and its memory handed back as reading goes on, so the two are never held whole at once.
class ReadTextWiper final {
public:
    ReadTextWiper(char *begin, char *end) : _wiped(begin), _end(end) {}
    ReadTextWiper(const ReadTextWiper &) = delete;
    ReadTextWiper &operator=(const ReadTextWiper &) = delete;
    ~ReadTextWiper() { sodium_memzero(_wiped, std::size_t(_end - _wiped)); }

    // Everything before `upTo` has been read; done once a good stretch has gathered.
    void read(char *upTo) {
        if (upTo - _wiped >= stretch) {
            char *from = _wiped;
            sodium_memzero(from, std::size_t(upTo - from));
            _wiped = upTo;
            releaseZeroedPages(from, upTo);
        }
    }

    // The text before `at`, none of it read yet, is another wiper's from now on.
    void handOver(char *at) { _wiped = at; }
    char *end() const { return _end; }

private:
    static constexpr qsizetype stretch = 1 << 20;

    char *_wiped;
    char *_end;
};

// A list's elements as entries, in order; after a bad entry the rest is only checked as JSON.
// Entries still held when it goes are wiped, also when malformed text ends the reading.
struct EntriesRead {
    QList<Entry> entries;
    std::exception_ptr error;

    EntriesRead() = default;
    EntriesRead(EntriesRead &&) = default;
    EntriesRead &operator=(EntriesRead &&) = default;
    ~EntriesRead() { wipeEntries(entries); }
};

void readEntries(JsonObjectStream &stream, ReadTextWiper &wipeText, EntriesRead &read) {
    // Gone before the entries can be wiped, on every way out, so that each text has its last
    // holder in an entry.
    SharedTexts shared;
    while (const rapidjson::Value *item = stream.nextElement()) {
        if (read.error)
            continue;
        try {
            read.entries.append(entry_json::readEntry(*item, &shared));
        } catch (const FormatError &) {
            read.error = std::current_exception();
        }
        wipeText.read(stream.position());
    }
}

// The second half of a large list, read on another thread from the separator before it on.
struct SecondHalf {
    EntriesRead read;
    // Malformed text, which outranks every bad entry.
    std::exception_ptr malformed;
    char *end = nullptr;
};

// Below this, a second thread costs more than it saves.
constexpr qsizetype splitFrom = 256 << 10;

// Waits for the second half however the first one ends, since both read the same text.
class SecondHalfReader final {
public:
    SecondHalfReader() = default;
    SecondHalfReader(const SecondHalfReader &) = delete;
    SecondHalfReader &operator=(const SecondHalfReader &) = delete;
    ~SecondHalfReader() {
        // Taking the result leaves the future invalid: then the work is done.
        if (_future.isValid())
            _future.waitForFinished();
    }

    // `wipeText` is this reader's alone until take().
    void start(char *separator, ReadTextWiper &wipeText, const std::string &what) {
        _future = QtConcurrent::run([separator, &wipeText, what] {
            SecondHalf half;
            try {
                JsonObjectStream stream(separator, what, JsonObjectStream::ArrayRest{});
                half.read.entries.reserve((wipeText.end() - separator) / 512);
                readEntries(stream, wipeText, half.read);
                half.end = stream.position();
            } catch (const FormatError &) {
                half.malformed = std::current_exception();
            }
            return half;
        });
    }
    bool started() const { return _future.isValid(); }
    SecondHalf take() { return _future.takeResult(); }

private:
    QFuture<SecondHalf> _future;
};

} // namespace

VaultPayload readPayload(QByteArray utf8) {
    const std::string what = "The vault's content";
    // Made this reader's own first: shared text is only let go, its last holder wipes it.
    char *const textBegin = utf8.data();
    char *const textEnd = textBegin + utf8.size();
    ReadTextWiper wipeText(textBegin, textEnd);
    std::optional<ReadTextWiper> wipeFirstHalf;
    // Stored times are local times: each unlock and save reads them in the zone the system has now.
    ZoneOffsets::reloadLocal();
    // Each entry becomes a record as soon as it is read, from a document of that entry alone.
    // Malformed text anywhere still outranks a bad member, and a missing list a bad setting, which
    // outranks a bad entry, as when the whole text was read first.
    JsonObjectStream stream(utf8, what);
    SecondHalfReader secondHalf;
    EntriesRead read;
    UnlockSettings settings;
    bool entriesSeen = false;
    bool entriesListed = false;
    bool settingsSeen = false;
    std::exception_ptr settingsError;
    // Names repeat only in a damaged file; the first one counts.
    while (const auto name = stream.nextName()) {
        if (*name == "entries" && !entriesSeen) {
            entriesSeen = true;
            entriesListed = stream.enterArray();
            if (!entriesListed)
                continue;
            // About the count, so that a large vault's list grows seldom.
            read.entries.reserve(utf8.size() / 512);
            // A large list is read in two halves at once, split where an element ends.
            char *const elements = stream.position();
            char *const separator =
                textEnd - elements < splitFrom
                    ? nullptr
                    : findElementSeparator(elements, elements + (textEnd - elements) / 2);
            if (!separator) {
                readEntries(stream, wipeText, read);
                continue;
            }
            wipeFirstHalf.emplace(textBegin, separator);
            wipeText.handOver(separator);
            secondHalf.start(separator, wipeText, what);
            stream.stopElementsAt(separator);
            readEntries(stream, *wipeFirstHalf, read);
            SecondHalf half = secondHalf.take();
            if (half.malformed)
                std::rethrow_exception(half.malformed);
            stream.continueAfter(half.end);
            if (!read.error)
                read.error = half.read.error;
            read.entries.append(std::move(half.read.entries));
        } else if (*name == "settings" && !settingsSeen) {
            settingsSeen = true;
            try {
                settings = entry_json::readSettings(&stream.value());
            } catch (const FormatError &) {
                settingsError = std::current_exception();
            }
        }
    }
    const std::exception_ptr error =
        !entriesListed  ? std::make_exception_ptr(FormatError("The vault's content is damaged"))
        : settingsError ? settingsError
                        : read.error;
    if (error)
        std::rethrow_exception(error);
    return {std::move(settings), std::move(read.entries)};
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
