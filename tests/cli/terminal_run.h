#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdlib>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include <poll.h>

namespace sepal::test {

// sepal-cli on a pseudo terminal of its own, as a person at a terminal runs it: standard
// input, output and error are all the terminal.
class TerminalRun {
public:
    // `display` is the X server the program may use; none without.
    TerminalRun(const QString &dataDir, const QStringList &arguments,
                const QByteArray &display = {}) {
        QList<QByteArray> words = {QByteArray(SEPAL_CLI), "--data-dir", dataDir.toLocal8Bit()};
        for (const QString &argument : arguments)
            words.append(argument.toLocal8Bit());
        std::vector<char *> argv;
        for (QByteArray &word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        _pid = ::forkpty(&_master, nullptr, nullptr, nullptr);
        if (_pid == 0) {
            ::unsetenv("WAYLAND_DISPLAY");
            if (display.isEmpty())
                ::unsetenv("DISPLAY");
            else
                ::setenv("DISPLAY", display.constData(), 1);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~TerminalRun() {
        if (_pid > 0 && _status < 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
        if (_master >= 0)
            ::close(_master);
    }

    // Reads until the terminal has shown `text`; false after a few seconds without it.
    bool waitFor(const QByteArray &text) {
        QElapsedTimer timer;
        timer.start();
        while (!_seen.contains(text) && timer.elapsed() < 10000)
            if (readSome(100) == Read::ended)
                break;
        return _seen.contains(text);
    }

    void type(const QByteArray &keys) { (void)!::write(_master, keys.constData(), keys.size()); }

    // Everything the terminal showed, once the program has ended, and its exit status.
    int finish() {
        while (readSome(10000) == Read::some) {
        }
        int status = 0;
        ::waitpid(_pid, &status, 0);
        _status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return _status;
    }

    const QByteArray &seen() const { return _seen; }
    bool echoIsOn() const {
        termios settings{};
        return ::tcgetattr(_master, &settings) == 0 && (settings.c_lflag & ECHO);
    }

private:
    enum class Read { some, nothing, ended };
    Read readSome(int timeoutMs) {
        pollfd ready{_master, POLLIN, 0};
        if (::poll(&ready, 1, timeoutMs) <= 0)
            return Read::nothing;
        char buffer[4096];
        const ssize_t count = ::read(_master, buffer, sizeof buffer);
        if (count <= 0)
            return Read::ended;
        _seen.append(buffer, count);
        return Read::some;
    }

    int _master = -1;
    pid_t _pid = -1;
    int _status = -1;
    QByteArray _seen;
};

} // namespace sepal::test
