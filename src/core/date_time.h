#pragma once

#include <QDateTime>
#include <QString>

#include <compare>
#include <functional>
#include <optional>
#include <string_view>

namespace sepal {

// An instant with microsecond precision. Stored times are written as local time without a zone
// designator; QDateTime alone would drop the microseconds that a file may carry.
class DateTime {
public:
    DateTime() = default;
    static DateTime fromUsecsSinceEpoch(qint64 usecs) { return DateTime(usecs); }
    static DateTime fromQDateTime(const QDateTime &value);

    // Any ISO-8601 date, optional time, optional fraction up to microseconds, optional "Z" or
    // offset. Without a zone the value is local time.
    static std::optional<DateTime> fromText(QStringView text);
    // The same from UTF-8, as a JSON reader holds it.
    static std::optional<DateTime> fromText(std::string_view text);

    // Local time, "yyyy-MM-ddTHH:mm:ss.zzz", plus three more digits when microseconds are set.
    QString toText() const;
    // The same text in ASCII into `out`, which holds maxTextSize bytes; gives its length.
    static constexpr int maxTextSize = 26;
    int writeText(char *out) const;

    qint64 usecsSinceEpoch() const { return _usecs; }
    QDateTime toQDateTime() const;
    DateTime addUsecs(qint64 usecs) const { return DateTime(_usecs + usecs); }
    qint64 usecsTo(const DateTime &later) const { return later._usecs - _usecs; }

    auto operator<=>(const DateTime &) const = default;

private:
    explicit DateTime(qint64 usecs) : _usecs(usecs) {}
    qint64 _usecs = 0;
};

constexpr qint64 usecsPerHour = 3'600'000'000LL;
constexpr qint64 usecsPerDay = 24 * usecsPerHour;

// Where every part of the system reads the current time, so tests can move it.
using Clock = std::function<DateTime()>;
DateTime systemNow();

} // namespace sepal
