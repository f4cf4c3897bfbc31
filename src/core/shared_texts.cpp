/*
 * Interns texts in a hash table with linear probing. A lookup walks from the hash's slot until it
 * meets an equal text, which it returns, or a free slot, where it stores a new one. A null text
 * marks a slot as free.
 */
#include "shared_texts.h"

#include "utf8_text.h"

#include <QAnyStringView>
#include <QLatin1StringView>
#include <QUtf8StringView>

#include <algorithm>
#include <functional>
#include <utility>

namespace sepal {

namespace {

bool sameText(const QString &known, std::string_view utf8) {
    const auto size = qsizetype(utf8.size());
    // As many UTF-16 units as bytes only for ASCII, which compares as Latin-1, and fast.
    if (known.size() == size)
        return known == QLatin1StringView(utf8.data(), size);
    // UTF-16 never needs more units than UTF-8 needs bytes, so a longer known text is ruled out
    // without decoding. "é" is one unit from two bytes.
    return known.size() < size && QAnyStringView::equal(QUtf8StringView(utf8.data(), size), known);
}

} // namespace

QString SharedTexts::text(std::string_view utf8) {
    // An empty text stays as a text of its own would be.
    if (utf8.empty())
        return QString::fromUtf8(utf8.data(), 0);
    // At most half the slots are ever used, so the probing below always finds a free one and ends.
    // With 32 texts in 64 slots, the next call grows the table first.
    if (2 * (_used + 1) > _slots.size())
        grow();
    const std::size_t hash = std::hash<std::string_view>{}(utf8);
    // Works as a remainder because the size is a power of two: 64, then doubled.
    const std::size_t mask = _slots.size() - 1;
    for (std::size_t index = hash & mask;; index = (index + 1) & mask) {
        Slot &slot = _slots[index];
        if (slot.text.isNull()) {
            slot = {hash, textFromUtf8(utf8)};
            ++_used;
            return slot.text;
        }
        if (slot.hash == hash && sameText(slot.text, utf8))
            return slot.text;
    }
}

void SharedTexts::clear() {
    _slots = {};
    _used = 0;
}

void SharedTexts::grow() {
    const std::size_t size = std::max<std::size_t>(64, 2 * _slots.size());
    std::vector<Slot> old = std::exchange(_slots, std::vector<Slot>(size));
    const std::size_t mask = _slots.size() - 1;
    // Stored texts are distinct, so each only needs the next free slot under the new mask; the
    // kept hash saves computing it again.
    for (Slot &slot : old) {
        if (slot.text.isNull())
            continue;
        std::size_t index = slot.hash & mask;
        while (!_slots[index].text.isNull())
            index = (index + 1) & mask;
        _slots[index] = std::move(slot);
    }
}

} // namespace sepal
