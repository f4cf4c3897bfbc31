#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkRequest>

#include <chrono>
#include <stdexcept>

class QNetworkAccessManager;

namespace sepal {

// A request that did not get a usable answer; the message says why ("HTTP 429", a network
// error, an unreadable count).
class NetworkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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

// One GET that sends only the headers the caller sets, plus Host, Connection and neutral
// Accept-Encoding and Accept-Language values that Qt would otherwise fill in; follows no redirect,
// and ends within the limits. NetworkError when there is no HTTP answer at all, the body is cut
// off, too large, or late; any status is an answer.
QCoro::Task<HttpAnswer> httpGet(QNetworkAccessManager &network, QNetworkRequest request,
                                HttpLimits limits);

} // namespace sepal
