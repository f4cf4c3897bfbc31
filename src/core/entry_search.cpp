#include "entry_search.h"

#include "wipe.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>

namespace sepal {

EntrySearchText EntrySearchText::of(const Entry &entry) {
    return {entry.title.toLower(), entry.username.toLower(), entry.url.toLower()};
}

bool EntrySearchText::matches(const QString &query) const {
    return query.isEmpty() || title.contains(query) || username.contains(query) ||
           url.contains(query);
}

namespace {

// Texts of the same list share their data: telling them apart needs no comparison.
bool sameText(const QString &a, const QString &b) {
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

bool sameTexts(const Entry &a, const Entry &b) {
    return sameText(a.id, b.id) && sameText(a.title, b.title) && sameText(a.username, b.username) &&
           sameText(a.url, b.url);
}

bool isAscii(QStringView text) {
    char16_t units = 0;
    for (const QChar unit : text)
        units |= unit.unicode();
    return units < 0x80;
}

bool isLatin1(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar unit) { return unit.unicode() <= 0xff; });
}

// The searched fields of one entry, lower-cased. ASCII, which most of them are, lowers one unit
// for one as it is written; only the other fields are lowered here as Qt lowers them, and zeroed
// again.
class LoweredEntry {
public:
    explicit LoweredEntry(const Entry &entry) : _fields{&entry.title, &entry.username, &entry.url} {
        for (size_t at = 0; at < _fields.size(); ++at) {
            _ascii[at] = isAscii(*_fields[at]);
            if (!_ascii[at]) {
                _lowered[at] = _fields[at]->toLower();
                _latin = _latin && isLatin1(_lowered[at]);
            }
            _length += (_ascii[at] ? *_fields[at] : _lowered[at]).size() + 1;
        }
    }
    LoweredEntry(const LoweredEntry &) = delete;
    LoweredEntry &operator=(const LoweredEntry &) = delete;
    ~LoweredEntry() {
        for (QString &lowered : _lowered)
            wipe(lowered);
    }

    // Whether every lowered character is Latin-1, and so fits in a byte.
    bool latin() const { return _latin; }
    // The units that `write` writes: the texts and their ends.
    qsizetype length() const { return _length; }

    template <typename Unit> Unit *write(Unit *out) const {
        for (size_t at = 0; at < _fields.size(); ++at) {
            if (_ascii[at]) {
                for (const QChar unit : *_fields[at]) {
                    const char16_t code = unit.unicode();
                    *out++ = static_cast<Unit>(code >= u'A' && code <= u'Z' ? char16_t(code + 0x20)
                                                                            : code);
                }
            } else {
                for (const QChar unit : _lowered[at])
                    *out++ = static_cast<Unit>(unit.unicode());
            }
            *out++ = static_cast<Unit>(0);
        }
        return out;
    }

private:
    std::array<const QString *, 3> _fields;
    std::array<bool, 3> _ascii{};
    std::array<QString, 3> _lowered;
    bool _latin = true;
    qsizetype _length = 0;
};

QByteArrayView viewOf(const QByteArray &text) {
    return text;
}

QStringView viewOf(const QString &text) {
    return text;
}

// Slots [from, to) of a block.
struct Span {
    qsizetype from;
    qsizetype to;
};

// The block's slots of the previous list's entries [from, to).
template <typename Block> Span spanOf(const Block &block, qsizetype from, qsizetype to) {
    const auto begin = block.entries.cbegin();
    const auto end = block.entries.cend();
    return {std::lower_bound(begin, end, from) - begin, std::lower_bound(begin, end, to) - begin};
}

template <typename Block> qsizetype lengthOf(const Block &block, Span span) {
    return block.starts[span.to] - block.starts[span.from];
}

// The units and entries that a block gets.
struct BlockSize {
    qsizetype length = 0;
    qsizetype count = 0;
};

// Sized exactly at once: a block that grows as it fills is copied and left with spare room, and
// so is one only resized.
template <typename Block> void prepare(Block &block, BlockSize size) {
    block.text.reserve(size.length);
    block.text.resize(size.length);
    block.starts.reserve(size.count + 1);
    block.entries.reserve(size.count);
}

// Takes over the slots `span` of `from`, whose entries are `shift` further on in the new list.
template <typename Block>
void takeOver(Block &block, qsizetype &filled, const Block &from, Span span, qsizetype shift) {
    if (span.from == span.to)
        return;
    const qsizetype begin = from.starts[span.from];
    const qsizetype end = from.starts[span.to];
    for (qsizetype slot = span.from; slot < span.to; ++slot) {
        block.starts.append(from.starts[slot] - begin + filled);
        block.entries.append(from.entries[slot] + shift);
    }
    std::copy(from.text.constData() + begin, from.text.constData() + end,
              block.text.data() + filled);
    filled += end - begin;
}

template <typename Block>
void append(Block &block, qsizetype &filled, const LoweredEntry &lowered, qsizetype position) {
    block.starts.append(filled);
    block.entries.append(position);
    auto *text = block.text.data();
    filled = lowered.write(text + filled) - text;
}

// Appends to `found` the entries whose texts hold `needle`, in one scan of the whole block; after
// a hit, on from the next entry.
template <typename Block, typename Needle>
void scan(const Block &block, Needle needle, QList<qsizetype> &found) {
    const auto text = viewOf(block.text);
    qsizetype slot = 0;
    qsizetype from = 0;
    for (qsizetype hit; (hit = text.indexOf(needle, from)) >= 0;) {
        while (block.starts[slot + 1] <= hit)
            ++slot;
        found.append(block.entries[slot]);
        from = block.starts[++slot];
    }
}

template <typename Block, typename Needle>
bool holds(const Block &block, qsizetype slot, Needle needle) {
    return viewOf(block.text)
               .sliced(block.starts[slot], block.starts[slot + 1] - block.starts[slot])
               .indexOf(needle) >= 0;
}

// The query in one byte a character, if it has no character beyond Latin-1; else nothing in the
// Latin-1 block can hold it.
std::optional<QByteArray> latinOf(const QString &query) {
    if (!isLatin1(query))
        return std::nullopt;
    return query.toLatin1();
}

} // namespace

EntrySearchIndex::EntrySearchIndex(const QList<Entry> &entries)
    : EntrySearchIndex(entries, {Piece{true, 0, entries.size()}}, nullptr) {}

EntrySearchIndex::EntrySearchIndex(const QList<Entry> &entries, const QList<Entry> &previousEntries,
                                   const EntrySearchIndex &previous)
    : EntrySearchIndex(
          entries, _piecesOf(entries, previousEntries, previous.size() == previousEntries.size()),
          &previous) {}

QList<EntrySearchIndex::Piece> EntrySearchIndex::_piecesOf(const QList<Entry> &entries,
                                                           const QList<Entry> &previousEntries,
                                                           bool usable) {
    // Both lists are in the vault's order and an edit moves one entry: one walk pairs them,
    // looking a few entries ahead; an entry that moved further is lowered again.
    constexpr qsizetype lookAhead = 16;
    QList<Piece> pieces;
    // Unchanged entries come in long runs, each taken over in one copy.
    const auto add = [&pieces](bool fresh, qsizetype at) {
        if (!pieces.isEmpty() && pieces.last().fresh == fresh && pieces.last().to == at)
            ++pieces.last().to;
        else
            pieces.append({fresh, at, at + 1});
    };
    qsizetype from = 0;
    for (qsizetype position = 0; position < entries.size(); ++position) {
        const Entry &entry = entries[position];
        qsizetype at = from;
        const qsizetype end = usable ? std::min(previousEntries.size(), from + lookAhead) : 0;
        while (at < end && !sameText(previousEntries[at].id, entry.id))
            ++at;
        if (at < end) {
            from = at + 1;
            if (sameTexts(previousEntries[at], entry)) {
                add(false, at);
                continue;
            }
        }
        add(true, position);
    }
    return pieces;
}

EntrySearchIndex::EntrySearchIndex(const QList<Entry> &entries, const QList<Piece> &pieces,
                                   const EntrySearchIndex *previous) {
    // Once to learn the sizes, once to fill: a field that is not ASCII is lowered twice, which
    // costs less than the spare room and the copies of blocks that grow.
    BlockSize latin;
    BlockSize wide;
    for (const Piece &piece : pieces) {
        if (piece.fresh) {
            for (qsizetype at = piece.from; at < piece.to; ++at) {
                const LoweredEntry lowered(entries[at]);
                BlockSize &size = lowered.latin() ? latin : wide;
                size.length += lowered.length();
                ++size.count;
            }
        } else {
            const auto latinSpan = spanOf(previous->_latin, piece.from, piece.to);
            const auto wideSpan = spanOf(previous->_wide, piece.from, piece.to);
            latin.length += lengthOf(previous->_latin, latinSpan);
            latin.count += latinSpan.to - latinSpan.from;
            wide.length += lengthOf(previous->_wide, wideSpan);
            wide.count += wideSpan.to - wideSpan.from;
        }
    }
    prepare(_latin, latin);
    prepare(_wide, wide);
    qsizetype latinFilled = 0;
    qsizetype wideFilled = 0;
    qsizetype position = 0;
    for (const Piece &piece : pieces) {
        if (piece.fresh) {
            for (qsizetype at = piece.from; at < piece.to; ++at) {
                const LoweredEntry lowered(entries[at]);
                if (lowered.latin())
                    append(_latin, latinFilled, lowered, at);
                else
                    append(_wide, wideFilled, lowered, at);
            }
        } else {
            const qsizetype shift = position - piece.from;
            takeOver(_latin, latinFilled, previous->_latin,
                     spanOf(previous->_latin, piece.from, piece.to), shift);
            takeOver(_wide, wideFilled, previous->_wide,
                     spanOf(previous->_wide, piece.from, piece.to), shift);
        }
        position += piece.to - piece.from;
    }
    _latin.starts.append(latinFilled);
    _wide.starts.append(wideFilled);
}

EntrySearchIndex::~EntrySearchIndex() {
    wipe(_latin.text);
    wipe(_wide.text);
}

QList<qsizetype> EntrySearchIndex::matching(const QString &query) const {
    QList<qsizetype> found;
    if (query.isEmpty()) {
        found.resize(size());
        std::iota(found.begin(), found.end(), 0);
        return found;
    }
    if (const std::optional<QByteArray> narrow = latinOf(query))
        scan(_latin, QByteArrayView(*narrow), found);
    const qsizetype latinFound = found.size();
    scan(_wide, QStringView(query), found);
    std::inplace_merge(found.begin(), found.begin() + latinFound, found.end());
    return found;
}

QList<qsizetype> EntrySearchIndex::matching(const QString &query,
                                            const QList<qsizetype> &among) const {
    QList<qsizetype> found;
    found.reserve(among.size());
    const std::optional<QByteArray> narrow = latinOf(query);
    // Both blocks list their entries in increasing order, as `among` does.
    qsizetype latinSlot = 0;
    qsizetype wideSlot = 0;
    for (const qsizetype index : among) {
        while (latinSlot < _latin.size() && _latin.entries[latinSlot] < index)
            ++latinSlot;
        if (latinSlot < _latin.size() && _latin.entries[latinSlot] == index) {
            if (narrow && holds(_latin, latinSlot, QByteArrayView(*narrow)))
                found.append(index);
            continue;
        }
        while (wideSlot < _wide.size() && _wide.entries[wideSlot] < index)
            ++wideSlot;
        if (wideSlot < _wide.size() && _wide.entries[wideSlot] == index &&
            holds(_wide, wideSlot, QStringView(query)))
            found.append(index);
    }
    return found;
}

QString searchQuery(const QString &typed) {
    return typed.trimmed().toLower();
}

QList<Entry> filterEntries(const QList<Entry> &entries, const QString &typed, bool favoritesOnly) {
    const QString query = searchQuery(typed);
    QList<Entry> kept;
    for (const Entry &entry : entries)
        if ((!favoritesOnly || entry.favorite) && EntrySearchText::of(entry).matches(query))
            kept.append(entry);
    return kept;
}

} // namespace sepal
