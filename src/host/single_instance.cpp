#include "single_instance.h"

#include "core/build_settings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sepal {

namespace {

const QByteArray request = "activate";
const QByteArray answer = "ok\n";
// A request is one short line; anything longer is not from sepal.
constexpr qsizetype maxRequest = 512;
constexpr qsizetype maxToken = 256;
constexpr int clientTimeLimitMs = 2000;

bool isPrivateDirectory(const QString &path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// Activation tokens are short printable ASCII; anything else is dropped, not passed on.
QByteArray checkedToken(const QByteArray &token) {
    if (token.size() > maxToken) {
        return {};
    }
    for (const char c : token) {
        if (c <= ' ' || c > '~') {
            return {};
        }
    }
    return token;
}

void drop(QLocalSocket *client) {
    client->abort();
    client->deleteLater();
}

} // namespace

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent), _socketPath(std::move(socketPath)) {}

SingleInstance::~SingleInstance() {
    // The socket goes before the lock, so a start that takes the lock never finds its own
    // new socket removed by this one.
    if (_server != nullptr) {
        _server->close();
    }
    if (_lockFile >= 0) {
        ::close(_lockFile);
    }
}

QString SingleInstance::socketPathForThisUser() {
    // Only the session's own runtime directory: the toolkit's stand-in for a missing one,
    // "/tmp/runtime-$USER", is shared by every session of the user and may be anyone's. Without
    // it the program runs unguarded, and the vault lock still keeps a second copy from writing.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || QDir::isRelativePath(runtime) || !isPrivateDirectory(runtime)) {
        return {};
    }
    return QDir(runtime).filePath(
        QStringLiteral("%1-%2.socket").arg(build::appId()).arg(::getuid()));
}

SingleInstance::Role SingleInstance::start(const QByteArray &activationToken,
                                           std::chrono::milliseconds patience) {
    if (_socketPath.isEmpty()) {
        return Role::unguarded;
    }
    const QByteArray lockPath = QFile::encodeName(_socketPath + QStringLiteral(".lock"));
    _lockFile = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (_lockFile < 0) {
        return Role::unguarded;
    }
    if (::flock(_lockFile, LOCK_EX | LOCK_NB) == 0) {
        if (_serve()) {
            return Role::first;
        }
        // Let a later start try for itself rather than wait on a socket that never comes.
        ::close(_lockFile);
        _lockFile = -1;
        return Role::unguarded;
    }

    // The first start may still be on its way to listening: try until the patience runs out.
    const QDeadlineTimer deadline(patience);
    QLocalSocket socket;
    while (true) {
        socket.connectToServer(_socketPath);
        if (socket.waitForConnected(int(std::min<qint64>(deadline.remainingTime(), 500)))) {
            break;
        }
        if (deadline.hasExpired()) {
            return Role::noAnswer;
        }
        QThread::msleep(50);
    }
    const QByteArray token = checkedToken(activationToken);
    socket.write(request + (token.isEmpty() ? QByteArray() : ' ' + token) + '\n');
    QByteArray reply;
    while (
        reply.size() < answer.size() && !deadline.hasExpired() &&
        (socket.bytesAvailable() > 0 || socket.waitForReadyRead(int(deadline.remainingTime())))) {
        reply += socket.read(answer.size() - reply.size());
    }
    return reply == answer ? Role::handedOver : Role::noAnswer;
}

bool SingleInstance::_serve() {
    // Holding the lock proves that whatever lies at the path belongs to no running sepal.
    QLocalServer::removeServer(_socketPath);
    _server = new QLocalServer(this);
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!_server->listen(_socketPath)) {
        delete _server;
        _server = nullptr;
        return false;
    }
    connect(_server, &QLocalServer::newConnection, this, &SingleInstance::_onConnection);
    return true;
}

void SingleInstance::_onConnection() {
    while (QLocalSocket *client = _server->nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QLocalSocket::readyRead, this, [this, client] { _onRequestData(client); });
        // A peer that connects and says nothing must not hold a connection open.
        QTimer::singleShot(clientTimeLimitMs, client, [client] { drop(client); });
    }
}

void SingleInstance::_onRequestData(QLocalSocket *client) {
    if (!client->canReadLine()) {
        if (client->bytesAvailable() >= maxRequest) {
            drop(client);
        }
        return;
    }
    QByteArray line = client->readLine(maxRequest);
    if (!line.endsWith('\n')) {
        drop(client);
        return;
    }
    line.chop(1);
    const qsizetype space = line.indexOf(' ');
    if (line.left(space < 0 ? line.size() : space) != request) {
        drop(client);
        return;
    }
    client->write(answer);
    client->disconnectFromServer();
    emit activationRequested(space < 0 ? QByteArray() : checkedToken(line.mid(space + 1)));
}

} // namespace sepal
