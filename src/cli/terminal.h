#pragma once

#include <QString>

#include <optional>

namespace sepal::cli {

bool stdinIsTerminal();
bool stderrIsTerminal();

// Writes UTF-8 text as it is (no line end added).
void printOut(const QString &text);
void printErr(const QString &text);
// Writes a secret and zeroes every copy this call made.
void printSecret(QString text);

// Asks on the terminal without echo; the prompt goes to standard error. A Ctrl+C meanwhile
// brings the echo back before the program ends.
QString askHidden(const QString &prompt);
// Asks on the terminal with echo (a yes/no question).
QString askVisible(const QString &prompt);
// One line of standard input without its line end; none at the end of the input.
std::optional<QString> readStdinLine();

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
