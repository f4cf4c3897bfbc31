/*
 * Turns an instant, held as microseconds since 1970 in UTC, into local-time text and back. Both
 * fromText overloads go through parseText, and toText and writeText through formatText, so the
 * UTF-16 and 8-bit forms follow the same rules. Dates pass through a day count in both directions.
 * The local zone offset is looked up by wall time when reading and by UTC when writing.
 */
#include "date_time.h"

#include "zone_offsets.h"

#include <chrono>

namespace sepal {

namespace {

char16_t unit(QChar c) {
    return c.unicode();
}
char16_t unit(char c) {
    return char16_t(static_cast<unsigned char>(c));
}
template <typename Char> bool isDigit(Char c) {
    return unit(c) >= u'0' && unit(c) <= u'9';
}

// Reads `count` ASCII digits at `pos`; -1 when they are not all digits.
template <typename Text> int digits(Text text, qsizetype pos, int count) {
    if (pos + count > qsizetype(text.size()))
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = unit(text[pos + i]);
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// Rounds down where plain division rounds toward zero, which times before 1970 need: floorDiv(-1,
// 86400) is -1, not 0.
qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Civil date <-> days since 1970-01-01 in the proleptic Gregorian calendar (H. Hinnant).
qint64 daysFromCivil(qint64 y, int m, int d) {
    // The year counts from March, so a leap day falls at its end; January and February belong to
    // the year before. 1970-01-01 becomes year 1969 with doy 306, and the result is 0.
    y -= m <= 2;
    const qint64 era = floorDiv(y, 400);
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    qint64 year;
    int month;
    int day;
};

Civil civilFromDays(qint64 z) {
    z += 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    // Taking out the leap days first keeps the division right at the end of an era: its last day,
    // 146096, gives 145999 / 365 = 399, not 400.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2), m, d};
}

int daysInMonth(qint64 year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Fills from the right and pads with zeros, so 7 in two places gives "07". The value must not be
// negative.
template <typename Char> void putDigits(Char *out, qint64 value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        out[i] = Char('0' + value % 10);
        value /= 10;
    }
}

// One reader for both text forms; every character it accepts is ASCII.
template <typename Text> std::optional<DateTime> parseText(Text text) {
    const auto size = qsizetype(text.size());
    const int year = digits(text, 0, 4);
    if (year < 0 || size < 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    // The month is checked before daysInMonth uses it as a table index; a -1 from digits fails
    // here too.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;

    qsizetype pos = 10;
    int hour = 0, minute = 0, second = 0, micros = 0;
    // Without a time part the clock stays at midnight, and a zone may still follow the date, as in
    // "2024-05-01Z".
    if (pos < size && (text[pos] == u'T' || text[pos] == u't' || text[pos] == u' ')) {
        hour = digits(text, pos + 1, 2);
        if (hour < 0 || pos + 3 >= size || text[pos + 3] != u':')
            return std::nullopt;
        minute = digits(text, pos + 4, 2);
        if (minute < 0)
            return std::nullopt;
        pos += 6;
        if (pos < size && text[pos] == u':') {
            second = digits(text, pos + 1, 2);
            if (second < 0)
                return std::nullopt;
            pos += 3;
            if (pos < size && (text[pos] == u'.' || text[pos] == u',')) {
                ++pos;
                int count = 0;
                // Digits past the sixth are counted but dropped, so ".1234567" gives 123456
                // without rounding.
                while (pos < size && isDigit(text[pos])) {
                    if (count < 6)
                        micros = micros * 10 + (unit(text[pos]) - u'0');
                    ++count;
                    ++pos;
                }
                if (count == 0)
                    return std::nullopt;
                // A short fraction is scaled up: ".5" reads 5 and is multiplied five times to
                // 500000.
                for (int i = count; i < 6; ++i)
                    micros *= 10;
            }
        }
        if (hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
    }

    std::optional<int> offsetSeconds;
    if (pos < size) {
        const char16_t sign = unit(text[pos]);
        if ((sign == u'Z' || sign == u'z') && pos + 1 == size) {
            offsetSeconds = 0;
        } else if (sign == u'+' || sign == u'-') {
            const int oh = digits(text, pos + 1, 2);
            qsizetype rest = pos + 3;
            if (rest < size && text[rest] == u':')
                ++rest;
            // Minutes may be left out, so "+02", "+0230" and "+02:30" all pass; "-05:30" becomes
            // -19800 seconds.
            const int om = rest == size ? 0 : digits(text, rest, 2);
            if (oh < 0 || om < 0 || (rest != size && rest + 2 != size))
                return std::nullopt;
            offsetSeconds = (sign == u'-' ? -1 : 1) * (oh * 3600 + om * 60);
        } else {
            return std::nullopt;
        }
    }

    const qint64 wallSeconds =
        daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    // An offset east of UTC is subtracted: 12:00+02:00 is 10:00 UTC. The local offset is looked up
    // even when the text names its own, as value_or evaluates its argument first.
    const qint64 utcSeconds =
        wallSeconds - offsetSeconds.value_or(ZoneOffsets::local().atLocal(wallSeconds));
    return DateTime::fromUsecsSinceEpoch(utcSeconds * 1'000'000 + micros);
}

// "yyyy-MM-ddTHH:mm:ss.zzz" and, when set, three more digits of microseconds.
template <typename Char> int formatText(qint64 usecs, Char *out) {
    const qint64 utcSeconds = floorDiv(usecs, 1'000'000);
    // Rounding the seconds down keeps the fraction between 0 and 999999 before 1970 too: -1
    // microsecond is second -1 with fraction 999999.
    const qint64 fraction = usecs - utcSeconds * 1'000'000;
    const qint64 wall = utcSeconds + ZoneOffsets::local().atUtc(utcSeconds);
    const qint64 days = floorDiv(wall, 86400);
    const qint64 secondOfDay = wall - days * 86400;
    const Civil date = civilFromDays(days);
    putDigits(out, date.year, 4);
    out[4] = out[7] = Char('-');
    putDigits(out + 5, date.month, 2);
    putDigits(out + 8, date.day, 2);
    out[10] = Char('T');
    putDigits(out + 11, secondOfDay / 3600, 2);
    out[13] = out[16] = Char(':');
    putDigits(out + 14, secondOfDay / 60 % 60, 2);
    putDigits(out + 17, secondOfDay % 60, 2);
    out[19] = Char('.');
    // All six digits are written even when only the first three are reported, so the buffer needs
    // maxTextSize characters in either case. A fraction of 120000 ends at 23 characters, 120500 at
    // 26.
    putDigits(out + 20, fraction, 6);
    return fraction % 1000 == 0 ? 23 : DateTime::maxTextSize;
}

} // namespace

DateTime DateTime::fromQDateTime(const QDateTime &value) {
    return DateTime(value.toMSecsSinceEpoch() * 1000);
}

// Microseconds are lost here, rounding down, so -1 microsecond becomes -1 millisecond.
QDateTime DateTime::toQDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(floorDiv(_usecs, 1000), Qt::LocalTime);
}

std::optional<DateTime> DateTime::fromText(QStringView text) {
    return parseText(text);
}

std::optional<DateTime> DateTime::fromText(std::string_view text) {
    return parseText(text);
}

QString DateTime::toText() const {
    char16_t out[maxTextSize];
    // No terminator is written; the length from formatText marks the end, and the buffer is filled
    // before the constructor runs.
    return QString(reinterpret_cast<const QChar *>(out), formatText(_usecs, out));
}

int DateTime::writeText(char *out) const {
    return formatText(_usecs, out);
}

DateTime systemNow() {
    // Microsecond resolution where the system clock offers it.
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return DateTime::fromUsecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

} // namespace sepal
