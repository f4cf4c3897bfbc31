#include "single_instance.h"

#include "core/build_settings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

// The socket's address, or none when the path does not fit into one.
std::optional<sockaddr_un> addressOf(const QString &path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (name.isEmpty() || name.size() >= qsizetype(sizeof address.sun_path)) {
        return std::nullopt;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()) + 1);
    return address;
}

sockaddr *asSockaddr(sockaddr_un &address) {
    return reinterpret_cast<sockaddr *>(&address);
}

// A descriptor that closes with its owner.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : _fd(fd) {}
    ~Descriptor() {
        if (_fd >= 0) {
            ::close(_fd);
        }
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return _fd; }

private:
    int _fd;
};

// Waits until `fd` can be read, at most until `deadline`.
bool readableBefore(int fd, const QDeadlineTimer &deadline) {
    pollfd watched{fd, POLLIN, 0};
    while (true) {
        const int ready = ::poll(&watched, 1, int(std::max<qint64>(deadline.remainingTime(), 0)));
        if (ready >= 0 || errno != EINTR) {
            return ready > 0;
        }
    }
}

// One connection of a later start: reads its request line, answers and ends itself.
class Caller : public QObject {
public:
    Caller(int fd, QObject *parent, std::function<void(const QByteArray &token)> onRequest)
        : QObject(parent), _fd(fd), _readable(fd, QSocketNotifier::Read),
          _onRequest(std::move(onRequest)) {
        connect(&_readable, &QSocketNotifier::activated, this, [this] { _read(); });
        // A peer that connects and says nothing must not hold a connection open.
        QTimer::singleShot(clientTimeLimitMs, this, [this] { _end(); });
    }

private:
    void _end() {
        _readable.setEnabled(false);
        deleteLater();
    }

    void _read() {
        bool closed = false;
        char buffer[maxRequest];
        while (!closed && _received.size() < maxRequest) {
            const ssize_t got = ::recv(_fd.get(), buffer, sizeof buffer, 0);
            if (got > 0) {
                _received.append(buffer, got);
            } else if (got < 0 && errno == EINTR) {
                continue;
            } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                break;
            } else {
                closed = true;
            }
        }
        const qsizetype newline = _received.indexOf('\n');
        if (newline < 0 && !closed && _received.size() < maxRequest) {
            return;
        }
        _end();
        if (newline < 0 || newline >= maxRequest - 1) {
            return;
        }
        const QByteArray line = _received.left(newline);
        const qsizetype space = line.indexOf(' ');
        if (line.left(space < 0 ? line.size() : space) != request) {
            return;
        }
        // The caller waits for these three bytes only; a peer that left cannot be answered.
        [[maybe_unused]] const ssize_t sent =
            ::send(_fd.get(), answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
        _onRequest(space < 0 ? QByteArray() : checkedToken(line.mid(space + 1)));
    }

    Descriptor _fd;
    QSocketNotifier _readable;
    QByteArray _received;
    std::function<void(const QByteArray &)> _onRequest;
};

} // namespace

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent), _socketPath(std::move(socketPath)) {}

SingleInstance::~SingleInstance() {
    // The socket goes before the lock, so a start that takes the lock never finds its own
    // new socket removed by this one.
    if (_listener >= 0) {
        delete _accepting;
        ::unlink(QFile::encodeName(_socketPath).constData());
        ::close(_listener);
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

    std::optional<sockaddr_un> address = addressOf(_socketPath);
    if (!address) {
        return Role::noAnswer;
    }
    // The first start may still be on its way to listening: try until the patience runs out.
    const QDeadlineTimer deadline(patience);
    std::optional<Descriptor> socket;
    while (true) {
        socket.emplace(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (socket->get() >= 0 &&
            ::connect(socket->get(), asSockaddr(*address), sizeof *address) == 0) {
            break;
        }
        if (deadline.hasExpired()) {
            return Role::noAnswer;
        }
        QThread::msleep(50);
    }
    const QByteArray token = checkedToken(activationToken);
    const QByteArray line = request + (token.isEmpty() ? QByteArray() : ' ' + token) + '\n';
    if (::send(socket->get(), line.constData(), size_t(line.size()), MSG_NOSIGNAL) !=
        ssize_t(line.size())) {
        return Role::noAnswer;
    }
    QByteArray reply;
    while (reply.size() < answer.size() && readableBefore(socket->get(), deadline)) {
        char buffer[8];
        const ssize_t got = ::recv(socket->get(), buffer, size_t(answer.size() - reply.size()), 0);
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
            break;
        }
        if (got > 0) {
            reply.append(buffer, got);
        }
    }
    return reply == answer ? Role::handedOver : Role::noAnswer;
}

bool SingleInstance::_serve() {
    std::optional<sockaddr_un> address = addressOf(_socketPath);
    if (!address) {
        return false;
    }
    // Holding the lock proves that whatever lies at the path belongs to no running sepal.
    ::unlink(address->sun_path);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        return false;
    }
    // Owner only, though the directory already keeps everyone else out before the change.
    if (::bind(listener, asSockaddr(*address), sizeof *address) != 0 ||
        ::chmod(address->sun_path, S_IRWXU) != 0 || ::listen(listener, SOMAXCONN) != 0) {
        ::close(listener);
        ::unlink(address->sun_path);
        return false;
    }
    _listener = listener;
    _accepting = new QSocketNotifier(_listener, QSocketNotifier::Read, this);
    connect(_accepting, &QSocketNotifier::activated, this, &SingleInstance::_onConnection);
    return true;
}

void SingleInstance::_onConnection() {
    while (true) {
        const int client = ::accept4(_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        new Caller(client, this,
                   [this](const QByteArray &token) { emit activationRequested(token); });
    }
}

} // namespace sepal
