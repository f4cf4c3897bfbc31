#include "terminal.h"

#include "core/wipe.h"

#include <QByteArray>

#include <csignal>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace sepal::cli {

namespace {

void writeBytes(std::FILE *stream, const QByteArray &bytes) {
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

// Reads up to a line feed byte by byte, so whatever follows stays for the next read.
std::optional<QString> readLine() {
    QByteArray bytes;
    auto wipeBytes = wipeOnExit(bytes);
    bytes.reserve(1024);
    bool any = false;
    char c = 0;
#ifdef Q_OS_WIN
    while (_read(0, &c, 1) == 1) {
#else
    while (::read(STDIN_FILENO, &c, 1) == 1) {
#endif
        any = true;
        if (c == '\n')
            break;
        bytes.append(c);
    }
    if (!any)
        return std::nullopt;
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    return QString::fromUtf8(bytes);
}

#ifndef Q_OS_WIN
struct termios savedTerminal;

extern "C" void restoreAndQuit(int) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    const char newline = '\n';
    (void)!::write(STDERR_FILENO, &newline, 1);
    ::_exit(130);
}
#endif

} // namespace

bool stdinIsTerminal() {
#ifdef Q_OS_WIN
    return _isatty(0);
#else
    return ::isatty(STDIN_FILENO);
#endif
}

bool stderrIsTerminal() {
#ifdef Q_OS_WIN
    return _isatty(2);
#else
    return ::isatty(STDERR_FILENO);
#endif
}

void printOut(const QString &text) {
    writeBytes(stdout, text.toUtf8());
}

void printErr(const QString &text) {
    writeBytes(stderr, text.toUtf8());
}

void printSecret(QString text) {
    auto wipeText = wipeOnExit(text);
    QByteArray bytes = text.toUtf8();
    auto wipeBytes = wipeOnExit(bytes);
    writeBytes(stdout, bytes);
}

QString askVisible(const QString &prompt) {
    printErr(prompt);
    return readLine().value_or(QString());
}

QString askHidden(const QString &prompt) {
    // The echo goes off before the prompt shows, so nothing typed after it can be echoed.
#ifdef Q_OS_WIN
    HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    ::GetConsoleMode(input, &mode);
    ::SetConsoleMode(input, mode & ~DWORD(ENABLE_ECHO_INPUT));
    printErr(prompt);
    std::optional<QString> line = readLine();
    printErr(QStringLiteral("\n"));
    ::SetConsoleMode(input, mode);
#else
    ::tcgetattr(STDIN_FILENO, &savedTerminal);
    struct termios quiet = savedTerminal;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    quiet.c_lflag |= ECHONL;
    struct sigaction onInterrupt {};
    struct sigaction previous {};
    onInterrupt.sa_handler = restoreAndQuit;
    ::sigaction(SIGINT, &onInterrupt, &previous);
    ::sigaction(SIGTERM, &onInterrupt, nullptr);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    printErr(prompt);
    std::optional<QString> line = readLine();
    ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    ::sigaction(SIGINT, &previous, nullptr);
    ::signal(SIGTERM, SIG_DFL);
#endif
    return line ? std::move(*line) : QString();
}

std::optional<QString> readStdinLine() {
    return readLine();
}

ProgressLine::ProgressLine() : _enabled(stderrIsTerminal()) {}

ProgressLine::~ProgressLine() {
    clear();
}

void ProgressLine::show(const QString &text) {
    if (!_enabled)
        return;
    // Carriage return, the text, then erase what an earlier, longer text left.
    printErr(QStringLiteral("\r") + text + QStringLiteral("\x1b[K"));
    _shown = true;
}

void ProgressLine::clear() {
    if (_shown)
        printErr(QStringLiteral("\r\x1b[K"));
    _shown = false;
}

} // namespace sepal::cli
