#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <utility>

namespace sepal {

class HttpTransport;

// A request that did not get a usable answer; the message says why ("HTTP 429", a network
// error, an unreadable count).
class NetworkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct HttpRequest {
    QString url;
    // Sent as given, in this order.
    QList<std::pair<QByteArray, QByteArray>> headers;
    // A connection that sends nothing for this long is aborted; zero waits on.
    std::chrono::milliseconds stallTimeout{0};
};

struct HttpLimits {
    // A longer body is refused rather than read on.
    qint64 maxBodyBytes = 0;
    // The whole request, body included; a reply that trickles in slowly cannot outlast it.
    std::chrono::milliseconds timeLimit{0};
};

struct HttpAnswer {
    int status = 0;
    QByteArray body;
};

// GETs over connections that the client keeps between its requests. Each sends only the
// request's headers, plus Host, Connection and neutral Accept-Encoding and Accept-Language
// values that Qt would otherwise fill in; follows no redirect, and ends within the limits.
// NetworkError when there is no HTTP answer at all, the body is cut off, too large, or late, or
// the network module cannot be loaded; any status is an answer.
class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(HttpClient &&) noexcept;
    HttpClient &operator=(HttpClient &&) noexcept;

    QCoro::Task<HttpAnswer> get(HttpRequest request, HttpLimits limits);

private:
    // Made on the first request: only then is the network module loaded.
    std::unique_ptr<HttpTransport> _transport;
};

} // namespace sepal
