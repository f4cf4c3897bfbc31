#pragma once

#include <QString>

#include <chrono>

namespace sepal::cli {

struct Session;

// How long the shell waits for input before it ends, and how its messages name that time.
struct IdleLimit {
    std::chrono::milliseconds length;
    QString named;
};

// Reads commands line by line from standard input and runs them on the session until "exit",
// the end of the input or the idle limit; the session's key is zeroed then. Gives the exit
// status: the last command's, or a failure when the limit ended a command that waited for input.
int runShellCommands(Session &session, const QString &directory, const IdleLimit &limit);

} // namespace sepal::cli
