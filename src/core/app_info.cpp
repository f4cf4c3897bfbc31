/*
 * Composes the program's version text and finds out whether the feed offers a newer release.
 * checkForUpdate downloads the feed and hands the body to readUpdateFeed, which goes on only if
 * isNewer accepts the version and then lets safeDownloadUrl settle the address, with downloadPage
 * as fallback. A network error, a bad feed and an up-to-date program all end as the same empty
 * optional, so callers cannot tell them apart.
 */
#include "app_info.h"

#include "http_get.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include <array>

namespace sepal {

namespace {

// Major, minor and patch; a missing number or one that is not a decimal integer counts as 0.
std::array<qint64, 3> versionNumbers(const QString &version) {
    // toLongLong by itself skips surrounding white space; with this pattern a part such as " 3"
    // counts as 0 instead.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    const QStringList parts = version.section(QLatin1Char('+'), 0, 0).split(QLatin1Char('.'));
    std::array<qint64, 3> numbers{0, 0, 0};
    for (qsizetype i = 0; i < qsizetype(numbers.size()) && i < parts.size(); ++i) {
        bool ok = false;
        const qint64 number = decimal.match(parts[i]).hasMatch() ? parts[i].toLongLong(&ok, 10) : 0;
        // Digits too large for qint64 pass the pattern but leave ok false, so they count as 0 too.
        numbers[std::size_t(i)] = ok ? number : 0;
    }
    return numbers;
}

bool isTextOrAbsent(const QJsonValue &value) {
    return value.isString() || value.isUndefined() || value.isNull();
}

// The feed decides where the banner leads; only a web address may be opened from it.
QString safeDownloadUrl(const QJsonValue &value, const QString &webHost) {
    const QUrl url(value.toString(), QUrl::StrictMode);
    if (value.isString() && url.isValid() && url.scheme() == QLatin1String("https") &&
        !url.host().isEmpty()) {
        // The parsed form: its scheme in lower case, so whoever opens it sees plain "https://".
        return url.toString();
    }
    return downloadPage(webHost);
}

} // namespace

QString programVersion() {
    return build::version() + u'+' + QString::number(build::buildNumber());
}

bool isNewer(const QString &feedVersion, const QString &currentVersion) {
    const auto feed = versionNumbers(feedVersion);
    const auto current = versionNumbers(currentVersion);
    // The first differing number decides: for 1.10.0 against 1.9.5 the second gives 10 > 9, and
    // the patch numbers are never compared.
    for (std::size_t i = 0; i < feed.size(); ++i) {
        if (feed[i] != current[i]) {
            return feed[i] > current[i];
        }
    }
    return false;
}

QString downloadPage(const QString &webHost) {
    QUrl url(webHost);
    // Puts a slash between host and fragment, giving "/#download"; a path already in webHost is
    // kept.
    if (url.path().isEmpty()) {
        url.setPath(QStringLiteral("/"));
    }
    url.setFragment(QStringLiteral("download"));
    return url.toString();
}

QString updateFeedKey() {
#ifdef Q_OS_WIN
    return QStringLiteral("windows");
#else
    return QStringLiteral("linux");
#endif
}

std::optional<AppUpdate> readUpdateFeed(const QByteArray &body, const QString &currentVersion,
                                        const QString &webHost, const QString &platformKey) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject feed = document.object();
    const QJsonValue version = feed.value(QStringLiteral("version"));
    if (!version.isString() || !isNewer(version.toString(), currentVersion))
        return std::nullopt;
    // A value of the wrong type, such as a number, rejects the whole feed, even under a key this
    // platform does not use. A string that is no usable address only leads to the download page.
    for (const QString &key : {QStringLiteral("windows"), platformKey, QStringLiteral("notes")})
        if (!isTextOrAbsent(feed.value(key)))
            return std::nullopt;
    return AppUpdate{version.toString(), safeDownloadUrl(feed.value(platformKey), webHost)};
}

// webHost is taken by value so that it lives in the coroutine frame and is still valid after the
// co_await.
QCoro::Task<std::optional<AppUpdate>> checkForUpdate(QString webHost,
                                                     std::chrono::milliseconds timeLimit) {
    HttpRequest request{webHost + QStringLiteral("/latest.json"),
                        {{QByteArrayLiteral("User-Agent"), QByteArrayLiteral("sepal")}}};
    HttpClient http;
    HttpAnswer answer;
    try {
        answer = co_await http.get(std::move(request), {maxFeedBytes, timeLimit});
    } catch (const NetworkError &) {
        co_return std::nullopt;
    }
    if (answer.status != 200)
        co_return std::nullopt;
    co_return readUpdateFeed(answer.body, programVersion(), webHost);
}

} // namespace sepal
