/*
 * Turns the text of a CSV export into new entries and counts of what was left out. CsvReader walks
 * the text once and fills a CsvTable, whose first row previewImport takes as the header to find
 * its columns. The existing logins go into a LoginKeySet first, then each data row is tried
 * against the same set, so one lookup catches logins already held and repeats within the file.
 * Rows that pass become entries, with a title made up from other fields when the export gives
 * none.
 */
#include "importer.h"

#include "crypto.h"
#include "otpauth.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <initializer_list>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace Qt::StringLiterals;

namespace sepal {

// Writes the characters of all fields back to back into one buffer, without separators, and
// records only where each field and row ends. An instance serves a single read, since its table is
// moved out at the end.
class CsvReader {
public:
    static CsvTable read(QStringView text) {
        CsvReader reader;
        reader.run(text);
        return std::move(reader._table);
    }

private:
    static bool isSpecial(char16_t c) { return c == u'"' || c == u',' || c == u'\n' || c == u'\r'; }

    // The position of the next quote, comma or line end at or after i, or size. Exports are
    // mostly plain text between separators, so that is scanned eight characters at a time.
    static qsizetype nextSpecial(const char16_t *chars, qsizetype i, qsizetype size) {
#if defined(__SSE2__)
        const __m128i quote = _mm_set1_epi16(u'"');
        const __m128i comma = _mm_set1_epi16(u',');
        const __m128i lf = _mm_set1_epi16(u'\n');
        const __m128i cr = _mm_set1_epi16(u'\r');
        // Only full blocks of eight are loaded, so no read goes past size; the plain loop below
        // takes the last seven or fewer.
        for (; i + 8 <= size; i += 8) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(chars + i));
            const __m128i hits = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi16(block, quote), _mm_cmpeq_epi16(block, comma)),
                _mm_or_si128(_mm_cmpeq_epi16(block, lf), _mm_cmpeq_epi16(block, cr)));
            // The mask has one bit per byte, thus two per character: a first match at character 3
            // sets bits 6 and 7, and 6 / 2 gives 3 back.
            const int mask = _mm_movemask_epi8(hits);
            if (mask != 0)
                return i + std::countr_zero(unsigned(mask)) / 2;
        }
#endif
        while (i < size && !isSpecial(chars[i]))
            ++i;
        return i;
    }

    // Alternates between two states: outside quotes it stops at the next special character, inside
    // them only at the next quote. For "a""b",c the first quote opens, a is copied, the doubled
    // quote writes one quote and stays inside, b is copied, and the quote before the comma closes,
    // leaving a"b as the field.
    void run(QStringView text) {
        // A byte-order mark left in place would become part of the first header name, which would
        // then match no known column.
        if (text.startsWith(QChar(0xFEFF)))
            text = text.sliced(1);
        // Fields never hold more characters than the text: write them in place, trim at the end.
        _table._text = QString(text.size(), Qt::Uninitialized);
        // The pointer is taken once and stays good because _text is not resized until the final
        // truncate.
        _out = reinterpret_cast<char16_t *>(_table._text.data());
        const char16_t *chars = text.utf16();
        const qsizetype size = text.size();
        qsizetype i = 0;
        while (i < size) {
            if (_inQuotes) {
                // A quote that is never closed takes the rest of the text, line ends included,
                // into its field.
                qsizetype quote = text.indexOf(u'"', i);
                if (quote < 0)
                    quote = size;
                append(chars + i, quote - i);
                if (quote + 1 < size && chars[quote + 1] == u'"') {
                    _out[_used++] = u'"';
                    i = quote + 2;
                } else {
                    _inQuotes = false;
                    i = quote + 1;
                }
                continue;
            }
            const qsizetype special = nextSpecial(chars, i, size);
            append(chars + i, special - i);
            if (special == size)
                break;
            const char16_t c = chars[special];
            i = special + 1;
            if (c == u'"') {
                _inQuotes = true;
            } else if (c == u',') {
                endField();
            } else {
                // A CR and LF pair is consumed as one line end; a lone CR ends the row as well.
                if (c == u'\r' && i < size && chars[i] == u'\n')
                    ++i;
                endRow();
            }
        }
        // Closes a last row that has no line end. The second test covers text ending in a comma:
        // "a," has no characters pending but one field done, and gives two fields, the second
        // empty.
        if (_used > lastFieldEnd() || fieldsInRow() > 0)
            endRow();
        _table._text.truncate(_used);
    }

    void append(const char16_t *part, qsizetype length) {
        std::copy_n(part, length, _out + _used);
        _used += length;
    }
    // Also where the field now being written starts.
    qsizetype lastFieldEnd() const {
        return _table._fieldEnds.empty() ? 0 : _table._fieldEnds.back();
    }
    qsizetype fieldsInRow() const {
        const qsizetype first = _table._rowEnds.empty() ? 0 : _table._rowEnds.back();
        return qsizetype(_table._fieldEnds.size()) - first;
    }
    void endField() {
        _table._fieldEnds.push_back(_used);
    }

    void endRow() {
        if (fieldsInRow() == 0 && _used == lastFieldEnd())
            return; // a blank line, or one holding only an empty quoted field
        // Commas close only the fields before them, so the row's last field is closed here.
        endField();
        _table._rowEnds.push_back(qsizetype(_table._fieldEnds.size()));
    }

    CsvTable _table;
    char16_t *_out = nullptr;
    qsizetype _used = 0;
    bool _inQuotes = false;
};

// For "a,bc" and "d" on two lines, _text is "abcd", _fieldEnds is 1, 3, 4 and _rowEnds is 2, 3;
// field(1, 0) has index 2 and spans offsets 3 to 4. A column of -1, as findColumn gives for none,
// reads as empty, but the row must exist. The view points into the table and must not outlive it.
QStringView CsvTable::field(qsizetype row, qsizetype column) const {
    if (column < 0 || column >= fieldCount(row))
        return {};
    const qsizetype index = firstField(row) + column;
    const qsizetype start = index == 0 ? 0 : _fieldEnds[index - 1];
    return QStringView(_text).sliced(start, _fieldEnds[index] - start);
}

QList<QStringList> CsvTable::toList() const {
    QList<QStringList> rows;
    rows.reserve(rowCount());
    for (qsizetype r = 0; r < rowCount(); ++r) {
        QStringList row;
        row.reserve(fieldCount(r));
        for (qsizetype c = 0; c < fieldCount(r); ++c)
            row.append(field(r, c).toString());
        rows.append(std::move(row));
    }
    return rows;
}

CsvTable parseCsv(QStringView text) {
    return CsvReader::read(text);
}

namespace {

// Header names accepted for each kind of value, most preferred first.
const std::initializer_list<QLatin1StringView> titleNames{"name"_L1, "title"_L1, "login_name"_L1};
const std::initializer_list<QLatin1StringView> urlNames{"url"_L1, "login_uri"_L1, "website"_L1};
const std::initializer_list<QLatin1StringView> usernameNames{"username"_L1, "login_username"_L1,
                                                             "user"_L1};
const std::initializer_list<QLatin1StringView> passwordNames{"password"_L1, "login_password"_L1};
const std::initializer_list<QLatin1StringView> notesNames{"note"_L1, "notes"_L1, "extra"_L1,
                                                          "comment"_L1};
const std::initializer_list<QLatin1StringView> totpNames{"totp"_L1, "login_totp"_L1, "otpauth"_L1,
                                                         "otp"_L1};

// The names form the outer loop, so preference beats column order: a header of "title", "name"
// gives column 1 for the title. The header must already be trimmed and in lower case.
qsizetype findColumn(const QStringList &header, std::initializer_list<QLatin1StringView> names) {
    for (const QLatin1StringView name : names) {
        const qsizetype column = header.indexOf(name);
        if (column >= 0)
            return column;
    }
    return -1;
}

// Two logins are the same when site, user (ignoring case) and the exact password agree.
QString loginKey(const QString &domain, const QString &username, const QString &password) {
    const QString lowerDomain = domain.toLower();
    const QString lowerUser = username.toLower();
    QString key;
    key.reserve(lowerDomain.size() + lowerUser.size() + password.size() + 2);
    // The NUL between parts keeps user "ab" with password "c" apart from user "a" with password
    // "bc".
    key.append(lowerDomain).append(QChar(0)).append(lowerUser).append(QChar(0)).append(password);
    return key;
}

// The login keys seen so far. Open addressing over a flat array that keeps each key's full
// hash, so a probe reads one slot and touches a key's text only when the hashes agree.
class LoginKeySet {
public:
    // Holds at most `expected` keys, at most half full.
    explicit LoginKeySet(qsizetype expected) {
        // The capacity stays a power of two, which mask() relies on; 20 expected keys lead to 64
        // slots.
        std::size_t capacity = 16;
        while (capacity < std::size_t(expected) * 2)
            capacity *= 2;
        _slots.resize(capacity);
        _keys.reserve(expected);
    }

    // False when the key was already there.
    bool insert(QString key) {
        const std::size_t hash = qHash(key, QHashSeed::globalSeed());
        // Steps to the next slot on a collision and wraps at the end. Nothing else bounds the
        // loop: it ends because a set kept half empty has a free slot to meet.
        for (std::size_t i = hash & mask();; i = (i + 1) & mask()) {
            Slot &slot = _slots[i];
            if (slot.index < 0) {
                // The index is the place the key takes in the append that follows, so these two
                // lines must keep their order.
                slot = {hash, _keys.size()};
                _keys.append(std::move(key));
                return true;
            }
            if (slot.hash == hash && _keys[slot.index] == key)
                return false;
        }
    }

private:
    struct Slot {
        std::size_t hash = 0;
        qsizetype index = -1;
    };

    std::size_t mask() const { return _slots.size() - 1; }

    std::vector<Slot> _slots;
    QList<QString> _keys;
};

} // namespace

ImportPreview previewImport(QStringView text, const QList<Entry> &current, DateTime now) {
    const CsvTable table = parseCsv(text);
    if (table.rowCount() == 0)
        throw FormatError("Empty file");

    // Blank lines give no row, so the header may follow some of them.
    QStringList header;
    header.reserve(table.fieldCount(0));
    for (qsizetype c = 0; c < table.fieldCount(0); ++c)
        header.append(table.field(0, c).trimmed().toString().toLower());
    const qsizetype passwordColumn = findColumn(header, passwordNames);
    // Only this column is required; the others may be -1 and then read as empty in every row.
    if (passwordColumn < 0)
        throw FormatError("No password column");
    const qsizetype titleColumn = findColumn(header, titleNames);
    const qsizetype urlColumn = findColumn(header, urlNames);
    const qsizetype usernameColumn = findColumn(header, usernameNames);
    const qsizetype notesColumn = findColumn(header, notesNames);
    const qsizetype totpColumn = findColumn(header, totpNames);

    // An upper bound on the keys inserted below, which the set needs to stay half empty.
    LoginKeySet known(current.size() + table.rowCount());
    for (const Entry &entry : current)
        known.insert(loginKey(entry.domain(), entry.username, entry.password));

    ImportPreview preview;
    preview.entries.reserve(table.rowCount() - 1);
    for (qsizetype r = 1; r < table.rowCount(); ++r) {
        // Not trimmed, unlike the other fields: spaces at either end may belong to the password.
        const QString password = table.field(r, passwordColumn).toString();
        if (password.isEmpty()) {
            ++preview.withoutPassword;
            continue;
        }
        const QString url = table.field(r, urlColumn).trimmed().toString();
        const QString username = table.field(r, usernameColumn).trimmed().toString();
        const QString domain = Entry::domainOf(url);
        // Tests and records in one step, so the first of several equal rows is kept. Title, notes
        // and two-factor secret play no part, and a row differing only in those is dropped.
        if (!known.insert(loginKey(domain, username, password))) {
            ++preview.duplicates;
            continue;
        }
        // Falls back to the domain, then the username, then a fixed text. This comes before the
        // secret is read because normalize is given the title.
        QString title = table.field(r, titleColumn).trimmed().toString();
        if (title.isEmpty())
            title = domain;
        if (title.isEmpty())
            title = username;
        if (title.isEmpty())
            title = u"Tanpa nama"_s;
        // An unreadable secret is left out rather than kept as a code that never works.
        std::optional<QString> totp = otpauth::normalize(table.field(r, totpColumn), title);
        if (!totp)
            ++preview.unreadableTotp;
        preview.entries.append(
            Entry::create({.title = title,
                           .username = username,
                           .password = password,
                           .url = url,
                           .notes = table.field(r, notesColumn).trimmed().toString(),
                           .totp = totp.value_or(QString())},
                          now));
    }
    return preview;
}

} // namespace sepal
