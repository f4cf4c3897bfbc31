// The network module: HTTP GETs through Qt Network, which only this module links.
#include "core/http_transport.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroNetworkReply>

#include <functional>
#include <memory>

namespace sepal {

namespace {

enum class Cut { none, tooLarge, tooLate };

// What the reply's signal handlers share with the awaiting request; they may outlive its frame.
struct Transfer {
    QByteArray body;
    Cut cut = Cut::none;
};

// Arms `timer` so that `onExpiry` runs no earlier than `limit` after `clock` started: a timer
// may fire early, so it is re-armed for what is left.
void armNoEarlierThan(QTimer &timer, const QElapsedTimer &clock, std::chrono::milliseconds limit,
                      std::function<void()> onExpiry) {
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &timer,
                     [&timer, &clock, limit, onExpiry = std::move(onExpiry)] {
                         const qint64 left = limit.count() - clock.elapsed();
                         if (left > 0)
                             timer.start(int(left));
                         else
                             onExpiry();
                     });
    timer.start(limit);
}

QNetworkRequest networkRequest(const HttpRequest &request) {
    QNetworkRequest network{QUrl(request.url)};
    for (const auto &[name, value] : request.headers)
        network.setRawHeader(name, value);
    if (request.stallTimeout.count() > 0)
        network.setTransferTimeout(int(request.stallTimeout.count()));
    network.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    network.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Qt adds both headers whenever they are missing, the first with the user's language; fixed
    // values that say nothing about the user take their place.
    network.setRawHeader("Accept-Encoding", "identity");
    network.setRawHeader("Accept-Language", "*");
    network.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    network.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return network;
}

QCoro::Task<HttpAnswer> httpGet(QNetworkAccessManager &network, const HttpRequest &request,
                                HttpLimits limits) {
    QElapsedTimer clock;
    clock.start();
    const QPointer<QNetworkReply> reply = network.get(networkRequest(request));
    const auto release = qScopeGuard([reply] {
        if (reply)
            reply->deleteLater();
    });
    const auto transfer = std::make_shared<Transfer>();
    const auto cutOff = [reply, transfer](Cut why) {
        if (transfer->cut == Cut::none)
            transfer->cut = why;
        if (reply)
            reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, limits, cutOff] {
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > limits.maxBodyBytes)
            cutOff(Cut::tooLarge);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, limits, transfer, cutOff] {
        transfer->body += reply->readAll();
        if (transfer->body.size() > limits.maxBodyBytes)
            cutOff(Cut::tooLarge);
    });
    QTimer limit;
    armNoEarlierThan(limit, clock, limits.timeLimit, [cutOff] { cutOff(Cut::tooLate); });

    if (!reply->isFinished())
        co_await reply.get();
    limit.stop();
    if (!reply)
        throw NetworkError("The request was cancelled");
    if (transfer->cut == Cut::tooLarge)
        throw NetworkError("The answer is too large");
    if (transfer->cut == Cut::tooLate)
        throw NetworkError("The request took too long");
    transfer->body += reply->readAll();
    if (transfer->body.size() > limits.maxBodyBytes)
        throw NetworkError("The answer is too large");

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw NetworkError(reply->errorString().toStdString());
    // An answer whose body broke off is no answer; other statuses carry their own error code.
    if (status.toInt() == 200 && reply->error() != QNetworkReply::NoError)
        throw NetworkError(reply->errorString().toStdString());
    co_return HttpAnswer{status.toInt(), std::move(transfer->body)};
}

class NetworkTransport final : public HttpTransport {
public:
    // Released later: a request may resume its caller inside the reply's own signal, and the
    // caller may drop its client there.
    ~NetworkTransport() override { _network.release()->deleteLater(); }

    QCoro::Task<HttpOutcome> get(HttpRequest request, HttpLimits limits) override {
        HttpOutcome outcome;
        try {
            outcome.answer = co_await httpGet(*_network, request, limits);
        } catch (const std::exception &error) {
            outcome.failure = QString::fromUtf8(error.what());
        }
        co_return outcome;
    }

private:
    std::unique_ptr<QNetworkAccessManager> _network = std::make_unique<QNetworkAccessManager>();
};

} // namespace

} // namespace sepal

extern "C" Q_DECL_EXPORT sepal::HttpTransport *sepalCreateHttpTransport1() {
    return new sepal::NetworkTransport;
}
