/*
 * Counts whole minutes, hours and days and names the largest unit that has fully passed.
 */
#include "core/relative_time.h"

namespace sepal {

QString relativeTime(const DateTime &time, const DateTime &now) {
    const qint64 elapsed = time.usecsTo(now);
    const qint64 minutes = elapsed / 60'000'000LL;
    // Also catches a `time` later than `now`, whose count is zero or negative.
    if (minutes < 1)
        return QStringLiteral("baru saja");
    const qint64 hours = elapsed / usecsPerHour;
    if (hours < 1)
        return QStringLiteral("%1 menit lalu").arg(minutes);
    const qint64 days = elapsed / usecsPerDay;
    if (days < 1)
        return QStringLiteral("%1 jam lalu").arg(hours);
    if (days < 30)
        return QStringLiteral("%1 hari lalu").arg(days);
    // Tested before months, or 365 days would read as 12 months.
    if (days >= 365)
        return QStringLiteral("%1 tahun lalu").arg(days / 365);
    return QStringLiteral("%1 bulan lalu").arg(days / 30);
}

} // namespace sepal
