/*
 * Answers HTTP requests on a loopback port from a scripted handler and keeps a record of what was
 * asked. Data flows from _accept, which gathers bytes per socket until the blank line ending the
 * head, to _serve, which parses and records the request and picks the response, and then through a
 * timer to _send. It all runs on signals and timers, so the owning thread's event loop must turn
 * for an answer to go out. The two free functions turn header lists into maps with lower-case keys
 * that can be compared.
 */
#include "loopback_http_server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <stdexcept>

namespace sepal::test {

namespace {

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

// An absent header and one sent with an empty value both give an empty array.
QByteArray LoopbackHttpServer::Request::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

LoopbackHttpServer::LoopbackHttpServer() {
    // With no port given, the system picks a free one, so several servers can run side by side;
    // baseUrl reads the chosen port back.
    if (!_server.listen(QHostAddress::LocalHost)) {
        throw std::runtime_error("The loopback server could not listen");
    }
    connect(&_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::_accept);
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

QString LoopbackHttpServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(_server.serverPort());
}

// The lambda holds its own copy, so later changes to the caller's object have no effect. It
// replaces a handler set earlier.
void LoopbackHttpServer::respondWith(const Response &response) {
    _handler = [response](const Request &) { return response; };
}

void LoopbackHttpServer::_accept() {
    while (QTcpSocket *socket = _server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // One request per connection is read; requests have no body here.
        auto head = std::make_shared<QByteArray>();
        // A head may arrive over several readyRead signals, so the buffer and this flag live in
        // shared pointers that the lambda keeps between calls. The flag stops later bytes from
        // being served as a second request.
        auto served = std::make_shared<bool>(false);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, head, served] {
            head->append(socket->readAll());
            const qsizetype end = head->indexOf("\r\n\r\n");
            if (!*served && end >= 0) {
                *served = true;
                _serve(socket, head->left(end + 4));
            }
        });
    }
}

void LoopbackHttpServer::_serve(QTcpSocket *socket, QByteArray head) {
    Request request;
    // For "GET /a HTTP/1.1\r\n", trimming drops the '\r', and the split at spaces gives method
    // "GET" and target "/a". value() yields an empty array where a part is absent.
    const QList<QByteArray> lines = head.split('\n');
    request.requestLine = lines.value(0).trimmed();
    const QList<QByteArray> parts = request.requestLine.split(' ');
    request.method = parts.value(0);
    request.target = parts.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) {
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
    }
    // Recorded before the handler runs, so stalled requests are listed too.
    _requests.append(request);

    const Response response = _handler ? _handler(request) : Response{404, {}};
    if (response.stall) {
        return;
    }
    // The client may leave during the delay, and the socket then deletes itself; the QPointer
    // turns null and nothing is sent.
    QPointer<QTcpSocket> target(socket);
    // Precise, so an answer timed near a client's limit comes when it is meant to.
    QTimer::singleShot(response.delay, Qt::PreciseTimer, this, [this, target, response] {
        if (target) {
            _send(target, response);
        }
    });
}

void LoopbackHttpServer::_send(QTcpSocket *socket, const Response &response) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      reasonPhrase(response.status) + "\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    // Content-Length above already states the whole body, however it is sent. disconnectFromHost
    // closes only after the pending bytes are written.
    if (response.pieceSize <= 0) {
        socket->write(response.body);
        socket->disconnectFromHost();
        return;
    }
    // Trickle the body out, one piece per tick.
    auto sent = std::make_shared<qsizetype>(0);
    // As a child of the socket, the ticker dies with it when the client leaves early. The first
    // piece goes out after one pieceDelay. A body of 10 bytes with pieceSize 4 leaves as 4, 4 and
    // 2; sent then reaches 12, which ends the ticking.
    auto *ticker = new QTimer(socket);
    connect(ticker, &QTimer::timeout, socket, [socket, ticker, sent, response] {
        socket->write(response.body.mid(*sent, response.pieceSize));
        *sent += response.pieceSize;
        if (*sent >= response.body.size()) {
            ticker->stop();
            socket->disconnectFromHost();
        }
    });
    ticker->start(response.pieceDelay);
}

QMultiMap<QByteArray, QByteArray> headersOf(const LoopbackHttpServer::Request &request) {
    QMultiMap<QByteArray, QByteArray> headers;
    for (const auto &[name, value] : request.headers) {
        if (name.toLower() != "host")
            headers.insert(name.toLower(), value);
    }
    return headers;
}

// Inserting adds rather than replaces, so an own header named like a fixed one appears beside it.
QMultiMap<QByteArray, QByteArray> neutralHeaders(const QList<QPair<QByteArray, QByteArray>> &own) {
    QMultiMap<QByteArray, QByteArray> headers{
        {"connection", "Keep-Alive"}, {"accept-encoding", "identity"}, {"accept-language", "*"}};
    for (const auto &[name, value] : own)
        headers.insert(name.toLower(), value);
    return headers;
}

} // namespace sepal::test
