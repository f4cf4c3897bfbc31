#pragma once

#include "build_settings.h"

#include <QByteArray>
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

// The feed's key for this platform's download address: "windows" in the Windows build, "linux"
// elsewhere, so that the banner never leads a Linux user to a Windows installer.
QString updateFeedKey();

// Reads an update feed's body: the newer version it offers over `currentVersion`, or none for
// an older or equal version or a body that is not a valid feed. The download address is the
// value of `platformKey`, always an https address; a missing or unusable one falls back to the
// download page on `webHost`.
std::optional<AppUpdate> readUpdateFeed(const QByteArray &body, const QString &currentVersion,
                                        const QString &webHost,
                                        const QString &platformKey = updateFeedKey());

// Asks the feed "/latest.json" on `webHost` whether a newer version than this program exists.
// Never fails: no network, a slow or odd answer, or no newer version all give none.
QCoro::Task<std::optional<AppUpdate>>
checkForUpdate(QString webHost = build::webHost(),
               std::chrono::milliseconds timeLimit = std::chrono::seconds(6));

// A feed is a few hundred bytes; anything much larger is not one.
inline constexpr qint64 maxFeedBytes = 64 * 1024;

} // namespace sepal
