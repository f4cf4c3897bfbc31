#pragma once

#include <QByteArrayView>
#include <QString>

#include <chrono>
#include <optional>

namespace sepal::cli {

bool stdinIsTerminal();
bool stderrIsTerminal();

// Standard input, output and error carry the bytes as they are, as on POSIX: Windows would read
// CR LF as LF and write LF as CR LF, so an export to standard output would differ from one to a
// file, and a note's line ends would change on their way through export and import. A console
// keeps its own reading, where Ctrl+Z ends the input. Called once at the start.
void keepLineEnds();

// While it exists, a Windows console shows what the program writes as UTF-8: its output code page
// is UTF-8, and the old one comes back at the end, also when Ctrl+C ends the program. (What is
// typed into a console is read as UTF-16, which needs no code page.) Only a console changes:
// what goes to a pipe or a file stays the same bytes. Nothing happens elsewhere. One, at the
// start.
class Utf8Console {
public:
    Utf8Console();
    ~Utf8Console();
    Utf8Console(const Utf8Console &) = delete;
    Utf8Console &operator=(const Utf8Console &) = delete;
};

// Writes UTF-8 text as it is (no line end added).
void printOut(const QString &text);
void printOutBytes(QByteArrayView bytes);
void printErr(const QString &text);
// Writes a secret and zeroes every copy this call made.
void printSecret(QString text);

bool stdoutIsTerminal();

// The terminal a prompt reads from: standard input, or the controlling terminal (/dev/tty) when
// standard input carries data.
enum class TerminalInput { standardInput, controlling };
bool controllingTerminalAvailable();

// Asks on the terminal without echo; the prompt goes to standard error and the answer's line end
// is shown, so nothing later overwrites the prompt. None when Ctrl+D ends the input. A Ctrl+C or
// Ctrl+\ meanwhile brings the echo back before the program ends.
std::optional<QString> askHidden(const QString &prompt,
                                 TerminalInput input = TerminalInput::standardInput);
// Asks on the terminal with echo (a yes/no question).
QString askVisible(const QString &prompt);
// One line of standard input without its line end; none at the end of the input.
std::optional<QString> readStdinLine();
// The rest of standard input; its bytes are the caller's to zero.
QByteArray readStdinAll();
// What a read of a terminal or of standard input throws when nothing arrived within the idle
// limit. No std::exception, so a command's handling of its own failures lets it pass.
struct InputIdle {};

// While it exists, every line read (the shell's commands and the prompts of the commands it
// runs) throws InputIdle once `limit` has passed since the last byte of input, however long the
// commands in between ran.
class InputIdleLimit {
public:
    explicit InputIdleLimit(std::chrono::milliseconds limit);
    ~InputIdleLimit();
    InputIdleLimit(const InputIdleLimit &) = delete;
    InputIdleLimit &operator=(const InputIdleLimit &) = delete;
};

// Sleeps; under an idle limit that has passed, throws InputIdle instead, so a command that shows
// something until Ctrl+C ends with the shell.
void sleepUnlessIdle(std::chrono::milliseconds length);

// A line on a terminal's standard error that is rewritten as work goes on and removed when done.
// Shows nothing when standard error is not a terminal, so scripts see only results.
class ProgressLine {
public:
    ProgressLine();
    ~ProgressLine();
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;

    void show(const QString &text);
    void clear();

private:
    bool _enabled;
    bool _shown = false;
};

} // namespace sepal::cli
