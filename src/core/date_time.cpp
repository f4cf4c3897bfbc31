#include "date_time.h"

#include <QDate>
#include <QTime>
#include <QTimeZone>

#include <chrono>
#include <cstdio>

namespace sepal {

namespace {

// Reads `count` ASCII digits at `pos`; -1 when they are not all digits.
int digits(const QString &text, qsizetype pos, int count) {
    if (pos + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[pos + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

} // namespace

DateTime DateTime::fromQDateTime(const QDateTime &value) {
    return DateTime(value.toMSecsSinceEpoch() * 1000);
}

QDateTime DateTime::toQDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(floorDiv(_usecs, 1000), Qt::LocalTime);
}

std::optional<DateTime> DateTime::fromText(const QString &text) {
    const int year = digits(text, 0, 4);
    if (year < 0 || text.size() < 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const QDate date(year, month, day);
    if (month < 0 || day < 0 || !date.isValid())
        return std::nullopt;

    qsizetype pos = 10;
    int hour = 0, minute = 0, second = 0, micros = 0;
    if (pos < text.size() && (text[pos] == u'T' || text[pos] == u't' || text[pos] == u' ')) {
        hour = digits(text, pos + 1, 2);
        if (hour < 0 || pos + 3 >= text.size() || text[pos + 3] != u':')
            return std::nullopt;
        minute = digits(text, pos + 4, 2);
        if (minute < 0)
            return std::nullopt;
        pos += 6;
        if (pos < text.size() && text[pos] == u':') {
            second = digits(text, pos + 1, 2);
            if (second < 0)
                return std::nullopt;
            pos += 3;
            if (pos < text.size() && (text[pos] == u'.' || text[pos] == u',')) {
                ++pos;
                int count = 0;
                while (pos < text.size() && text[pos].isDigit() && text[pos].unicode() < 128) {
                    if (count < 6)
                        micros = micros * 10 + (text[pos].unicode() - u'0');
                    ++count;
                    ++pos;
                }
                if (count == 0)
                    return std::nullopt;
                for (int i = count; i < 6; ++i)
                    micros *= 10;
            }
        }
        if (hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
    }

    const QTime time(hour, minute, second);
    std::optional<int> offsetSeconds;
    if (pos < text.size()) {
        const QChar sign = text[pos];
        if ((sign == u'Z' || sign == u'z') && pos + 1 == text.size()) {
            offsetSeconds = 0;
        } else if (sign == u'+' || sign == u'-') {
            const int oh = digits(text, pos + 1, 2);
            qsizetype rest = pos + 3;
            if (rest < text.size() && text[rest] == u':')
                ++rest;
            const int om = rest == text.size() ? 0 : digits(text, rest, 2);
            if (oh < 0 || om < 0 || (rest != text.size() && rest + 2 != text.size()))
                return std::nullopt;
            offsetSeconds = (sign == u'-' ? -1 : 1) * (oh * 3600 + om * 60);
        } else {
            return std::nullopt;
        }
    }

    const QDateTime whole = offsetSeconds ? QDateTime(date, time, Qt::OffsetFromUTC, *offsetSeconds)
                                          : QDateTime(date, time, Qt::LocalTime);
    if (!whole.isValid())
        return std::nullopt;
    return DateTime(whole.toMSecsSinceEpoch() * 1000 + micros);
}

QString DateTime::toText() const {
    const qint64 msecs = floorDiv(_usecs, 1000);
    const int micros = int(_usecs - msecs * 1000);
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
    const QDate d = local.date();
    const QTime t = local.time();
    char buffer[40];
    int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", d.year(),
                          d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
    if (micros != 0)
        n += std::snprintf(buffer + n, sizeof buffer - n, "%03d", micros);
    return QString::fromLatin1(buffer, n);
}

DateTime systemNow() {
    // Microsecond resolution where the system clock offers it.
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return DateTime::fromUsecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

} // namespace sepal
