#include "x_server.h"

#include <QByteArray>
#include <QStandardPaths>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char **environ;

namespace sepal::bench {

XServer::XServer() {
    const QByteArray xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb")).toLocal8Bit();
    int ends[2];
    if (xvfb.isEmpty() || pipe(ends) != 0)
        return;
    // Xvfb writes the number of the display it chose to this descriptor once it listens.
    QByteArray fd = QByteArray::number(ends[1]);
    std::vector<QByteArray> arguments{xvfb, "-displayfd",  fd,          "-screen",
                                      "0",  "1280x800x24", "-nolisten", "tcp"};
    std::vector<char *> pointers;
    for (QByteArray &argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const bool started =
        posix_spawn(&_pid, pointers[0], &actions, nullptr, pointers.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (!started) {
        _pid = -1;
        close(ends[0]);
        return;
    }
    QByteArray number;
    pollfd readable{ends[0], POLLIN, 0};
    char c = 0;
    while (poll(&readable, 1, 10'000) > 0 && read(ends[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ends[0]);
    if (!number.isEmpty())
        _display = QStringLiteral(":") + QString::fromLatin1(number);
}

XServer::~XServer() {
    if (_pid <= 0)
        return;
    kill(_pid, SIGTERM);
    int status = 0;
    waitpid(_pid, &status, 0);
}

bool XServer::useForThisProcess() const {
    if (_display.isEmpty())
        return false;
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("DISPLAY", _display.toLocal8Bit());
    return true;
}

} // namespace sepal::bench
