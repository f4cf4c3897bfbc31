#pragma once

#include "build_settings.h"
#include "http_get.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>

namespace sepal {

// The count on the first line of a range answer whose hash suffix is `suffix`, 0 when no line
// has it; NetworkError when that line's count is not a decimal number.
int countInRange(const QByteArray &body, const QByteArray &suffix);

// Asks the Pwned Passwords range service how often a password occurs in known breaches. Only
// the first five hexadecimal characters of the password's SHA-1 hash leave the computer.
class BreachLookup {
public:
    static constexpr std::chrono::milliseconds defaultStallTimeout{30'000};
    // A padded range answer has at most about 1,500 lines of 40-odd bytes.
    static constexpr qint64 maxAnswerBytes = 256 * 1024;
    static constexpr std::chrono::milliseconds defaultTimeLimit{60'000};

    // `host` is the service's scheme and host name, without a trailing slash. A response that
    // sends no data for `stallTimeout`, or is not complete after `timeLimit`, fails like a
    // network error.
    explicit BreachLookup(QString host = build::breachHost(),
                          std::chrono::milliseconds stallTimeout = defaultStallTimeout,
                          std::chrono::milliseconds timeLimit = defaultTimeLimit);
    ~BreachLookup();
    BreachLookup(BreachLookup &&) noexcept;
    BreachLookup &operator=(BreachLookup &&) noexcept;

    // How many times the password occurs in breaches, 0 when it is not listed.
    QCoro::Task<int> pwnedCount(QString password);

private:
    QString _host;
    std::chrono::milliseconds _stallTimeout;
    std::chrono::milliseconds _timeLimit;
    // Kept between requests so a whole check shares its connections.
    HttpClient _http;
};

} // namespace sepal
