#include "child_process.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace sepal::bench {

namespace {

double cpuMsOf(const rusage &usage) {
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// NUL-terminated pointers into `strings`, which must outlive them.
std::vector<char *> pointersTo(std::vector<QByteArray> &strings) {
    std::vector<char *> pointers;
    for (QByteArray &text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts the child with standard output and standard error on the write end of a pipe; gives the
// read end.
pid_t spawn(const QString &program, const QStringList &arguments, const QStringList &environment,
            int &readEnd, int &writeEnd) {
    std::vector<QByteArray> argumentBytes{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        argumentBytes.push_back(argument.toLocal8Bit());
    // The given variables replace this process's ones of the same name.
    QList<QByteArray> replaced;
    for (const QString &variable : environment)
        replaced.append(variable.section(u'=', 0, 0).toLocal8Bit() + '=');
    std::vector<QByteArray> environmentBytes;
    for (char **variable = environ; *variable; ++variable) {
        const QByteArray inherited(*variable);
        if (std::none_of(replaced.begin(), replaced.end(),
                         [&](const QByteArray &name) { return inherited.startsWith(name); }))
            environmentBytes.push_back(inherited);
    }
    for (const QString &variable : environment)
        environmentBytes.push_back(variable.toLocal8Bit());
    std::vector<char *> argv = pointersTo(argumentBytes);
    std::vector<char *> envp = pointersTo(environmentBytes);

    int ends[2];
    int inputEnds[2];
    if (pipe(ends) != 0 || pipe(inputEnds) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inputEnds[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, inputEnds[0]);
    posix_spawn_file_actions_addclose(&actions, inputEnds[1]);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    // A group of its own, so that ending it also ends what it started.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    close(inputEnds[0]);
    if (failed) {
        close(ends[0]);
        close(inputEnds[1]);
        throw std::runtime_error("cannot start " + program.toStdString());
    }
    readEnd = ends[0];
    writeEnd = inputEnds[1];
    return pid;
}

// The highest resident size of the running child's memory, from /proc (0 once it is gone).
// Its rusage cannot tell: a child started by posix_spawn shares this process's memory until
// its exec, and the kernel keeps that memory's peak as the child's.
double peakResidentMiB(pid_t pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

} // namespace

ChildRun runChild(const QString &program, const QStringList &arguments,
                  const QStringList &environment, const QList<QByteArray> &markers, int timeoutMs,
                  const QByteArray &input) {
    // A child that ends before reading its input must not end this process.
    std::signal(SIGPIPE, SIG_IGN);
    ChildRun run;
    run.markerMs.assign(markers.size(), -1);
    int readEnd = -1;
    int writeEnd = -1;
    const qint64 started = monotonicNs();
    const pid_t pid = spawn(program, arguments, environment, readEnd, writeEnd);
    if (!input.isEmpty() && write(writeEnd, input.constData(), size_t(input.size())) < 0)
        throw std::runtime_error("cannot write to " + program.toStdString());
    close(writeEnd);
    auto elapsedMs = [started] { return (monotonicNs() - started) / 1e6; };

    qsizetype unseen = markers.size();
    bool killed = false;
    pollfd watched{readEnd, POLLIN, 0};
    char buffer[4096];
    while (true) {
        // Often enough that the peak read last lies a few milliseconds before the end.
        const int ready = poll(&watched, 1, 5);
        run.peakMiB = std::max(run.peakMiB, peakResidentMiB(pid));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0) {
            const ssize_t got = read(readEnd, buffer, sizeof buffer);
            if (got == 0 || (got < 0 && errno != EINTR))
                break;
            if (got > 0) {
                const double at = elapsedMs();
                run.output.append(buffer, got);
                for (qsizetype i = 0; i < markers.size(); ++i) {
                    if (run.markerMs[i] < 0 && run.output.contains(markers[i])) {
                        run.markerMs[i] = at;
                        --unseen;
                    }
                }
            }
        }
        if (!markers.isEmpty() && (unseen == 0 || elapsedMs() > timeoutMs)) {
            kill(-pid, SIGKILL);
            killed = true;
            break;
        }
    }
    close(readEnd);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.time = {elapsedMs(), cpuMsOf(usage)};
    run.exitCode = killed && unseen == 0 ? 0 : WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace sepal::bench
