#pragma once

#include "figures.h"

#include <QByteArray>
#include <QStringList>

namespace sepal::bench {

// A finished child process: its wall time from just before the start to its end, the CPU time
// it and its own children used, its exit code and what it wrote to standard output.
struct ChildRun {
    Sample time;
    int exitCode = -1;
    QByteArray output;
    // When the child was started, on the monotonic clock, for children that print a moment.
    qint64 startedNs = 0;
};

// Starts `program` with `arguments` and the environment of this process plus `environment`
// ("NAME=value" items), waits for it, and measures it without Qt's process machinery in between.
ChildRun runChild(const QString &program, const QStringList &arguments,
                  const QStringList &environment = {});

} // namespace sepal::bench
