#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

namespace sepal {

// The program's own version text, "1.0.0+1": the version, "+" and the build number.
QString programVersion();

// A newer version on the maker's update feed.
struct AppUpdate {
    QString version;     // exactly as the feed gives it
    QString downloadUrl; // where the banner leads
    bool operator==(const AppUpdate &) const = default;
};

// Whether `feedVersion` is newer than `currentVersion`, comparing major, minor and patch
// numerically; a build number after "+" and any fourth number never count.
bool isNewer(const QString &feedVersion, const QString &currentVersion);

// The maker's download page on `webHost`.
QString downloadPage(const QString &webHost);

// Asks the feed "/latest.json" on `webHost` whether a newer version than this program exists.
// Never fails: no network, a slow or odd answer, or no newer version all give none.
QCoro::Task<std::optional<AppUpdate>>
checkForUpdate(QString webHost = QStringLiteral(SEPAL_WEB_HOST),
               std::chrono::milliseconds timeLimit = std::chrono::seconds(6));

} // namespace sepal
