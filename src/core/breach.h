#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <stdexcept>

class QNetworkAccessManager;

namespace sepal {

// A request that did not get a usable answer; the message says why ("HTTP 429", a network
// error, an unreadable count).
class NetworkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Asks the Pwned Passwords range service how often a password occurs in known breaches. Only
// the first five hexadecimal characters of the password's SHA-1 hash leave the computer.
class BreachLookup {
public:
    static constexpr std::chrono::milliseconds defaultStallTimeout{30'000};

    // `host` is the service's scheme and host name, without a trailing slash. A response that
    // sends no data for `stallTimeout` fails like a network error.
    explicit BreachLookup(QString host = QStringLiteral(SEPAL_BREACH_HOST),
                          std::chrono::milliseconds stallTimeout = defaultStallTimeout);
    ~BreachLookup();
    BreachLookup(BreachLookup &&) noexcept;
    BreachLookup &operator=(BreachLookup &&) noexcept;

    // How many times the password occurs in breaches, 0 when it is not listed.
    QCoro::Task<int> pwnedCount(QString password);

private:
    QString _host;
    std::chrono::milliseconds _stallTimeout;
    // Kept between requests so a whole check shares its connections.
    std::unique_ptr<QNetworkAccessManager> _network;
};

} // namespace sepal
