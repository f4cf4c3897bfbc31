#include "vault_payload.h"

#include "entry_json.h"
#include "heap.h"
#include "json_stream.h"
#include "shared_texts.h"
#include "zone_offsets.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <sodium.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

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

    // The text from `at` on is another wiper's from now on.
    void endAt(char *at) { _end = at; }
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

// A part of a list up to the separator where the next part starts.
void readPart(JsonObjectStream &stream, const char *stop, ReadTextWiper &wipeText,
              EntriesRead &read, const std::string &what) {
    stream.stopElementsAt(stop);
    readEntries(stream, wipeText, read);
    // Ended at the list's end instead only if the separator was not where an element ends.
    if (!stream.stoppedAt(stop))
        throw FormatError(what + " is not valid JSON");
}

// A later part of a large list, read on another thread from the separator before it on.
struct LaterPart {
    EntriesRead read;
    // Malformed text, which outranks every bad entry.
    std::exception_ptr malformed;
    // After the list, when this part is its last.
    char *end = nullptr;
};

// About what the entries read from this much text take, at most what a heap arena holds.
std::size_t entriesBytes(qsizetype textBytes) {
    return std::min(std::size_t(textBytes) * 2, std::size_t(32) << 20);
}

// Below this, another thread costs more than it saves.
constexpr qsizetype partFrom = 256 << 10;
constexpr int mostParts = 4;

// Where a list is split into parts of about equal length, one a thread; none for a short one.
std::vector<char *> partSeparators(char *elements, char *textEnd) {
    const qsizetype length = textEnd - elements;
    const int parts = int(std::min<qsizetype>(std::clamp(QThread::idealThreadCount(), 1, mostParts),
                                              length / partFrom));
    std::vector<char *> separators;
    char *from = elements;
    for (int part = 1; part < parts; ++part) {
        // Each search starts after an element, where the nesting is that of the list.
        char *separator = findElementSeparator(from, elements + length * part / parts);
        if (!separator)
            break;
        separators.push_back(separator);
        from = separator + 1;
    }
    return separators;
}

// Reads the parts after the first on other threads, each wiping its own text, and waits for them
// however the first part ends, since all read the same text.
class LaterParts final {
public:
    LaterParts() = default;
    LaterParts(const LaterParts &) = delete;
    LaterParts &operator=(const LaterParts &) = delete;
    ~LaterParts() {
        // A result taken leaves its future invalid: that work is done.
        for (QFuture<LaterPart> &part : _parts) {
            if (part.isValid())
                part.waitForFinished();
        }
    }

    // The last part's text runs to `textEnd`, the rest after the list included.
    void start(const std::vector<char *> &separators, char *textEnd, const std::string &what) {
        _parts.reserve(separators.size());
        for (std::size_t part = 0; part < separators.size(); ++part) {
            const bool last = part + 1 == separators.size();
            char *const separator = separators[part];
            char *const stop = last ? nullptr : separators[part + 1];
            ReadTextWiper &wipeText = _wipers.emplace_back(separator, last ? textEnd : stop);
            _parts.push_back(QtConcurrent::run([separator, stop, &wipeText, what] {
                LaterPart read;
                try {
                    JsonObjectStream stream(separator, what, JsonObjectStream::ArrayRest{});
                    readyThreadHeap(entriesBytes(wipeText.end() - separator));
                    read.read.entries.reserve((wipeText.end() - separator) / 512);
                    if (stop) {
                        readPart(stream, stop, wipeText, read.read, what);
                    } else {
                        readEntries(stream, wipeText, read.read);
                        read.end = stream.position();
                    }
                } catch (const FormatError &) {
                    read.malformed = std::current_exception();
                }
                return read;
            }));
        }
    }

    LaterPart take(std::size_t part) { return _parts[part].takeResult(); }

private:
    std::deque<ReadTextWiper> _wipers;
    std::vector<QFuture<LaterPart>> _parts;
};

} // namespace

VaultPayload readPayload(QByteArray utf8) {
    const std::string what = "The vault's content";
    // Made this reader's own first: shared text is only let go, its last holder wipes it.
    char *const textBegin = utf8.data();
    char *const textEnd = textBegin + utf8.size();
    ReadTextWiper wipeText(textBegin, textEnd);
    // Stored times are local times: each unlock and save reads them in the zone the system has now.
    ZoneOffsets::reloadLocal();
    // Each entry becomes a record as soon as it is read, from a document of that entry alone.
    // Malformed text anywhere still outranks a bad member, and a missing list a bad setting, which
    // outranks a bad entry, as when the whole text was read first.
    JsonObjectStream stream(utf8, what);
    LaterParts laterParts;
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
            // A large list is read in parts at once, split where elements end; this thread reads
            // the first.
            const std::vector<char *> separators = partSeparators(stream.position(), textEnd);
            if (separators.empty()) {
                readEntries(stream, wipeText, read);
                continue;
            }
            wipeText.endAt(separators.front());
            laterParts.start(separators, textEnd, what);
            readyThreadHeap(entriesBytes(separators.front() - textBegin));
            readPart(stream, separators.front(), wipeText, read, what);
            for (std::size_t part = 0; part < separators.size(); ++part) {
                LaterPart later = laterParts.take(part);
                if (later.malformed)
                    std::rethrow_exception(later.malformed);
                if (!read.error)
                    read.error = later.read.error;
                read.entries.append(std::move(later.read.entries));
                if (later.end)
                    stream.continueAfter(later.end);
            }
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
