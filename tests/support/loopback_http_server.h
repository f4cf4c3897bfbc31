#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QTcpServer>

#include <chrono>
#include <functional>

namespace sepal::test {

// A real HTTP/1.1 server on 127.0.0.1 for tests: records every request and answers from a
// script. Responses can be delayed, trickled out in pieces, or stall without sending anything.
class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray requestLine; // e.g. "GET /range/ABCDE HTTP/1.1"
        QByteArray method;
        QByteArray target;
        QList<QPair<QByteArray, QByteArray>> headers; // in the order they arrived

        // The first header of this name, compared case-insensitively.
        QByteArray header(const QByteArray &name) const;
    };

    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/plain";
        // Sent after the content type, e.g. a redirect's Location.
        QList<QPair<QByteArray, QByteArray>> headers = {};
        // Wait before the status line is sent.
        std::chrono::milliseconds delay{0};
        // Send the body in pieces of this many bytes with `pieceDelay` between them (0: at once).
        int pieceSize = 0;
        std::chrono::milliseconds pieceDelay{0};
        // Accept the request and never answer.
        bool stall = false;
    };

    using Handler = std::function<Response(const Request &)>;

    LoopbackHttpServer();
    ~LoopbackHttpServer() override;

    // "http://127.0.0.1:<port>", no trailing slash.
    QString baseUrl() const;

    void setHandler(Handler handler) { _handler = std::move(handler); }
    // Every request gets this response.
    void respondWith(const Response &response);

    const QList<Request> &requests() const { return _requests; }

private:
    void _accept();
    void _serve(QTcpSocket *socket, QByteArray head);
    void _send(QTcpSocket *socket, const Response &response);

    QTcpServer _server;
    Handler _handler;
    QList<Request> _requests;
};

// Every header of a request except Host, by lower-case name; a repeated name shows twice.
QMultiMap<QByteArray, QByteArray> headersOf(const LoopbackHttpServer::Request &request);

// `own` and the fixed headers every request of the program carries besides Host.
QMultiMap<QByteArray, QByteArray> neutralHeaders(const QList<QPair<QByteArray, QByteArray>> &own);

} // namespace sepal::test
