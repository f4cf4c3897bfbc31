#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>

class QSocketNotifier;

namespace sepal {

// At most one sepal per user: the first start serves a local socket, and a later start asks it
// to bring its window forward instead of opening a second one. Whoever holds a kernel lock on a
// file beside the socket is the first start, so a socket left by a crashed run is removed
// without ever being connected to. Plain POSIX sockets: Qt Network, loaded only for this, would
// cost every start more than the whole exchange.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        first,      // this process serves the socket and shows the window
        handedOver, // the running sepal was asked to come forward; this process ends
        noAnswer,   // a running sepal holds the lock but did not answer
        unguarded,  // no private place for the socket: run without the guard
    };

    // `socketPath` must lie in a directory that only this user can enter.
    explicit SingleInstance(QString socketPath, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket in the session's runtime directory ($XDG_RUNTIME_DIR), named with the user id;
    // empty when that is unset, relative, missing or open to other users.
    static QString socketPathForThisUser();

    // Becomes the first start, or hands `activationToken` (the desktop's token that lets a
    // window come forward, may be empty) to the running one, waiting at most `patience`.
    Role start(const QByteArray &activationToken,
               std::chrono::milliseconds patience = std::chrono::seconds(5));

signals:
    // A later start asked for the window, with its desktop activation token.
    void activationRequested(const QByteArray &activationToken);

private:
    bool _serve();
    void _onConnection();

    QString _socketPath;
    int _lockFile = -1;
    int _listener = -1;
    QSocketNotifier *_accepting = nullptr;
};

} // namespace sepal
