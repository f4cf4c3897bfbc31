#pragma once

#include <QString>

#include <stdexcept>

namespace sepal::cli {

enum ExitCode { exitOk = 0, exitFailure = 1, exitUsage = 2, exitWrongPassword = 3 };

// Ends the command with a one-line message on standard error and its exit code.
class CliError : public std::runtime_error {
public:
    CliError(ExitCode code, const QString &message)
        : std::runtime_error(message.toStdString()), _code(code) {}
    ExitCode code() const { return _code; }

private:
    ExitCode _code;
};

inline CliError usageError(const QString &message) {
    return CliError(exitUsage, message);
}
inline CliError failure(const QString &message) {
    return CliError(exitFailure, message);
}

} // namespace sepal::cli
