#include "terminal.h"

#include "core/wipe.h"

#include <QByteArray>
#include <QScopeGuard>

#include <csignal>
#include <cstdio>
#include <iterator>
#include <thread>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace sepal::cli {

namespace {

void writeBytes(std::FILE *stream, QByteArrayView bytes) {
#ifdef Q_OS_WIN
    // In one write: the C library writes an unbuffered stream (standard error, and standard output
    // on a console) byte by byte, and a console in UTF-8 shows each byte of a character that comes
    // apart as a replacement mark.
    std::fflush(stream);
    const int fd = _fileno(stream);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const int wrote = _write(fd, bytes.data() + done,
                                 unsigned(qMin(bytes.size() - done, qsizetype(1) << 30)));
        if (wrote <= 0)
            return;
        done += wrote;
    }
#else
    std::fwrite(bytes.data(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
#endif
}

std::optional<std::chrono::milliseconds> idleLimit;
std::chrono::steady_clock::time_point lastInput;

// What is left of the idle limit: it counts from the last input, also while a command runs.
std::chrono::milliseconds idleTimeLeft() {
    return std::chrono::ceil<std::chrono::milliseconds>(lastInput + *idleLimit -
                                                        std::chrono::steady_clock::now());
}

#ifdef Q_OS_WIN
// A console's handle is signalled by every input event, key releases and focus changes too, so
// only a key press that types something counts; the other events are taken out of the queue.
bool waitForConsoleKey(HANDLE console, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 ||
            ::WaitForSingleObject(console, DWORD(left.count())) != WAIT_OBJECT_0)
            return false;
        INPUT_RECORD record{};
        DWORD count = 0;
        if (!::PeekConsoleInputW(console, &record, 1, &count))
            return true;
        if (count == 0)
            continue;
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
            record.Event.KeyEvent.uChar.UnicodeChar != 0)
            return true;
        ::ReadConsoleInputW(console, &record, 1, &count);
    }
}
#endif

// Whether `fd` has something to read (or has ended) within `limit`.
bool waitForInput(int fd, std::chrono::milliseconds limit) {
#ifdef Q_OS_WIN
    const HANDLE handle = HANDLE(_get_osfhandle(fd));
    DWORD mode = 0;
    if (::GetConsoleMode(handle, &mode))
        return waitForConsoleKey(handle, limit);
    return ::WaitForSingleObject(handle, DWORD(limit.count())) == WAIT_OBJECT_0;
#else
    pollfd ready{fd, POLLIN, 0};
    return ::poll(&ready, 1, int(limit.count())) != 0;
#endif
}

#ifdef Q_OS_WIN
// What a console read and the program has not taken yet, as UTF-8. A console's byte reads give
// the bytes of its input code page, and in UTF-8 nothing for a typed character outside ASCII on
// many Windows versions; its UTF-16 reads give every character.
QByteArray consolePending;
qsizetype consoleNext = 0;

bool readConsoleByte(HANDLE console, char &c) {
    if (consolePending.isEmpty()) {
        wchar_t units[1024];
        DWORD count = 0;
        if (::ReadConsoleW(console, units, DWORD(std::size(units)), &count, nullptr) && count > 0) {
            QString text = QString::fromWCharArray(units, int(count));
            consolePending = text.toUtf8();
            wipe(text);
        }
        ::SecureZeroMemory(units, sizeof units);
        // Ctrl+Z at the start of a line ends the input, as in the C library's console reading.
        if (consolePending.startsWith('\x1a'))
            wipe(consolePending);
        if (consolePending.isEmpty())
            return false;
    }
    c = consolePending[consoleNext++];
    if (consoleNext == consolePending.size()) {
        wipe(consolePending);
        consoleNext = 0;
    }
    return true;
}

// Up to `size` bytes of standard input; from a console up to the end of a line.
int readStandardInput(char *buffer, int size) {
    const HANDLE handle = HANDLE(_get_osfhandle(0));
    DWORD mode = 0;
    if (!::GetConsoleMode(handle, &mode))
        return _read(0, buffer, unsigned(size));
    int count = 0;
    while (count < size && readConsoleByte(handle, buffer[count]))
        if (buffer[count++] == '\n')
            break;
    return count;
}
#endif

// A Windows console hands over the rest of a line without signalling it, so there the wait comes
// before a line only, and not while the program still holds part of what was read.
bool readByte(int fd, char &c, bool lineStart) {
#ifdef Q_OS_WIN
    const bool wait = lineStart && consolePending.isEmpty();
#else
    Q_UNUSED(lineStart);
    const bool wait = true;
#endif
    if (wait && idleLimit) {
        const std::chrono::milliseconds left = idleTimeLeft();
        if (left.count() <= 0 || !waitForInput(fd, left))
            throw InputIdle();
    }
#ifdef Q_OS_WIN
    const bool got = readStandardInput(&c, 1) == 1;
#else
    const bool got = ::read(fd, &c, 1) == 1;
#endif
    lastInput = std::chrono::steady_clock::now();
    return got;
}

// Reads up to a line feed byte by byte, so whatever follows stays for the next read.
std::optional<QString> readLine(int fd = 0) {
    QByteArray bytes;
    auto wipeBytes = wipeOnExit(bytes);
    bytes.reserve(1024);
    bool any = false;
    char c = 0;
    while (readByte(fd, c, !any)) {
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

#ifdef Q_OS_WIN
// The console's output code page before the program set it to UTF-8; zero when it did not
// change it. The console is shared with the shell that started the program, which needs it back.
UINT savedOutputPage = 0;

void restoreOutputPage() {
    if (savedOutputPage != 0)
        ::SetConsoleOutputCP(savedOutputPage);
}

// Called on a thread of its own; the handler after it (the system's) then ends the program.
BOOL WINAPI restoreOnBreak(DWORD) {
    restoreOutputPage();
    return FALSE;
}
#endif

#ifndef Q_OS_WIN
struct termios savedTerminal;

int promptFd = STDIN_FILENO;

extern "C" void restoreAndQuit(int signal) {
    ::tcsetattr(promptFd, TCSANOW, &savedTerminal);
    const char newline = '\n';
    (void)!::write(STDERR_FILENO, &newline, 1);
    ::_exit(128 + signal);
}

// The controlling terminal, opened for one prompt and closed after it.
class ControllingTerminal {
public:
    ControllingTerminal() : _fd(::open("/dev/tty", O_RDWR | O_CLOEXEC)) {}
    ~ControllingTerminal() {
        if (_fd >= 0)
            ::close(_fd);
    }
    ControllingTerminal(const ControllingTerminal &) = delete;
    ControllingTerminal &operator=(const ControllingTerminal &) = delete;
    int fd() const { return _fd; }

private:
    int _fd;
};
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

void keepLineEnds() {
#ifdef Q_OS_WIN
    ::_setmode(1, _O_BINARY);
    ::_setmode(2, _O_BINARY);
    if (!_isatty(0))
        ::_setmode(0, _O_BINARY);
#endif
}

Utf8Console::Utf8Console() {
#ifdef Q_OS_WIN
    // Zero without a console.
    const UINT output = ::GetConsoleOutputCP();
    if (output != 0 && output != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
        savedOutputPage = output;
        ::SetConsoleCtrlHandler(restoreOnBreak, TRUE);
    }
#endif
}

Utf8Console::~Utf8Console() {
#ifdef Q_OS_WIN
    if (savedOutputPage != 0) {
        ::SetConsoleCtrlHandler(restoreOnBreak, FALSE);
        restoreOutputPage();
    }
    savedOutputPage = 0;
#endif
}

void printOut(const QString &text) {
    writeBytes(stdout, text.toUtf8());
}

void printOutBytes(QByteArrayView bytes) {
    writeBytes(stdout, bytes);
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

bool stdoutIsTerminal() {
#ifdef Q_OS_WIN
    return _isatty(1);
#else
    return ::isatty(STDOUT_FILENO);
#endif
}

bool controllingTerminalAvailable() {
#ifdef Q_OS_WIN
    return false;
#else
    return ControllingTerminal().fd() >= 0;
#endif
}

std::optional<QString> askHidden(const QString &prompt, TerminalInput input) {
    // The echo goes off before the prompt shows, so nothing typed after it can be echoed.
#ifdef Q_OS_WIN
    Q_UNUSED(input);
    HANDLE console = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    ::GetConsoleMode(console, &mode);
    ::SetConsoleMode(console, mode & ~DWORD(ENABLE_ECHO_INPUT));
    // Also when the idle limit ends the read.
    const auto restore = qScopeGuard([&] {
        printErr(QStringLiteral("\n"));
        ::SetConsoleMode(console, mode);
    });
    printErr(prompt);
    return readLine();
#else
    const ControllingTerminal terminal;
    promptFd = input == TerminalInput::controlling ? terminal.fd() : STDIN_FILENO;
    ::tcgetattr(promptFd, &savedTerminal);
    struct termios quiet = savedTerminal;
    quiet.c_lflag &= ~tcflag_t(ECHO | ECHONL);
    struct sigaction onSignal {};
    struct sigaction previousInterrupt {};
    struct sigaction previousQuit {};
    onSignal.sa_handler = restoreAndQuit;
    ::sigaction(SIGINT, &onSignal, &previousInterrupt);
    ::sigaction(SIGQUIT, &onSignal, &previousQuit);
    ::sigaction(SIGTERM, &onSignal, nullptr);
    ::tcsetattr(promptFd, TCSAFLUSH, &quiet);
    // Also when the idle limit ends the read.
    const auto restore = qScopeGuard([&] {
        // The line end, also after Ctrl+D, so a progress line starts below the prompt.
        printErr(QStringLiteral("\n"));
        ::tcsetattr(promptFd, TCSANOW, &savedTerminal);
        ::sigaction(SIGINT, &previousInterrupt, nullptr);
        ::sigaction(SIGQUIT, &previousQuit, nullptr);
        ::signal(SIGTERM, SIG_DFL);
    });
    printErr(prompt);
    return readLine(promptFd);
#endif
}

std::optional<QString> readStdinLine() {
    return readLine();
}

QByteArray readStdinAll() {
    QByteArray bytes;
    char buffer[16384];
    for (;;) {
#ifdef Q_OS_WIN
        const int count = readStandardInput(buffer, sizeof buffer);
#else
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
#endif
        if (count <= 0)
            break;
        // Grown by hand so that no reallocation leaves a copy of the data behind unzeroed.
        if (bytes.size() + count > bytes.capacity()) {
            QByteArray larger;
            larger.reserve(2 * (bytes.size() + count));
            larger.append(bytes);
            wipe(bytes);
            bytes = std::move(larger);
        }
        bytes.append(buffer, count);
    }
    sodium_memzero(buffer, sizeof buffer);
    return bytes;
}

InputIdleLimit::InputIdleLimit(std::chrono::milliseconds limit) {
    idleLimit = limit;
    lastInput = std::chrono::steady_clock::now();
}

InputIdleLimit::~InputIdleLimit() {
    idleLimit.reset();
}

void sleepUnlessIdle(std::chrono::milliseconds length) {
    if (idleLimit && idleTimeLeft().count() <= 0)
        throw InputIdle();
    std::this_thread::sleep_for(length);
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
