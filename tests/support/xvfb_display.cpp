/*
 * Runs an Xvfb child process for as long as the object lives. The constructor tries display
 * numbers in turn: start spawns the server, waits for it to write its number to a pipe, then
 * greets it over its Unix socket until it accepts a client. A result of up ends the search,
 * missing gives up, and again moves to the next number. _pid is positive only while there is a
 * child to reap, which stop relies on.
 */
#include "xvfb_display.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

extern char **environ;

namespace sepal::test {

namespace {

constexpr int attempts = 8;
// Limits each wait for a byte on the pipe and, counted afresh, the greeting loop after it.
constexpr int startLimitMs = 10'000;
constexpr int greetLimitMs = 2'000;
constexpr auto greetPause = std::chrono::milliseconds(10);

// Whether the display's server completes an X11 connection set-up. A server that has just
// named its display can still turn a client away for a moment, which a client reports as "could
// not connect to display".
bool greets(int number) {
    const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(number);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed address supplies the terminator. Even the longest int makes a path of 27 bytes,
    // well within sun_path.
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Little-endian, protocol 11.0, no authorisation.
    const unsigned char request[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    unsigned char status = 0;
    pollfd readable{fd, POLLIN, 0};
    // The chain stops at the first failing step. In X11, a first reply byte of 1 means the set-up
    // succeeded.
    const bool welcomed =
        ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 &&
        ::write(fd, request, sizeof request) == ssize_t(sizeof request) &&
        ::poll(&readable, 1, greetLimitMs) > 0 && ::read(fd, &status, 1) == 1 && status == 1;
    ::close(fd);
    return welcomed;
}

} // namespace

QList<int> XvfbDisplay::randomNumbers() {
    QList<int> numbers;
    // The upper bound is exclusive, so draws run from 1000 to 29999, and a number may repeat.
    for (int i = 0; i < attempts; ++i)
        numbers.append(int(QRandomGenerator::global()->bounded(lowestNumber, highestNumber)));
    return numbers;
}

XvfbDisplay::XvfbDisplay(QSize screen) : XvfbDisplay(screen, randomNumbers()) {}

XvfbDisplay::XvfbDisplay(QSize screen, const QList<int> &numbers) {
    for (const int number : numbers) {
        const Start outcome = start(number, screen);
        if (outcome == Start::up) {
            _name = QStringLiteral(":%1").arg(number);
            return;
        }
        // When the server cannot be launched at all, another number would not help; the name stays
        // empty.
        if (outcome == Start::missing)
            return;
    }
}

XvfbDisplay::~XvfbDisplay() {
    stop();
}

XvfbDisplay::Start XvfbDisplay::start(int number, QSize screen) {
    // The server inherits only the write end, since the read end closes on exec. The parent closes
    // its own write end after the spawn, or the read below would never see the pipe end when the
    // server quits.
    int ends[2];
    if (::pipe(ends) != 0)
        return Start::missing;
    ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    const QByteArray size =
        QByteArray::number(screen.width()) + 'x' + QByteArray::number(screen.height()) + "x24";
    std::vector<QByteArray> arguments{"Xvfb",       ':' + QByteArray::number(number),
                                      "-displayfd", QByteArray::number(ends[1]),
                                      "-nolisten",  "tcp",
                                      "-noreset",   "-screen",
                                      "0",          size};
    // These point into the strings in arguments, which must stay alive and unchanged until the
    // spawn. The null entry ends the list.
    std::vector<char *> pointers;
    for (QByteArray &argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&_pid, "Xvfb", &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (spawned != 0) {
        _pid = -1;
        ::close(ends[0]);
        return Start::missing;
    }
    // The number comes once the server listens; the pipe ends without it when the server quits.
    QByteArray said;
    pollfd readable{ends[0], POLLIN, 0};
    char c = 0;
    while (::poll(&readable, 1, startLimitMs) > 0 && ::read(ends[0], &c, 1) == 1 && c != '\n')
        said += c;
    ::close(ends[0]);
    // Also catches a timeout or an early exit, where the text is empty or cut short.
    if (said != QByteArray::number(number)) {
        stop();
        return Start::again;
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(startLimitMs);
    while (!greets(number)) {
        int status = 0;
        // Zero means the server still runs. Once waitpid returns the pid, the child is reaped and
        // _pid must be cleared, or stop could signal an unrelated process that reuses the number.
        if (::waitpid(_pid, &status, WNOHANG) == _pid) {
            _pid = -1;
            return Start::again;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            stop();
            return Start::again;
        }
        std::this_thread::sleep_for(greetPause);
    }
    return Start::up;
}

void XvfbDisplay::stop() {
    // Besides skipping a finished child, this keeps kill from getting 0 or -1, which address whole
    // groups of processes.
    if (_pid <= 0)
        return;
    ::kill(_pid, SIGTERM);
    int status = 0;
    // A signal can interrupt the wait, so it is repeated until the child is reaped and leaves no
    // zombie.
    while (::waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
    }
    _pid = -1;
}

} // namespace sepal::test
