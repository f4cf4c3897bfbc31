#pragma once

#include "figures.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <vector>

namespace sepal::bench {

// A finished child process: its wall time from just before the start to its end, the CPU time it
// used, its exit code and what it wrote to standard output and standard error.
struct ChildRun {
    Sample time;
    int exitCode = -1;
    // The child's highest resident size, as last read while it ran.
    double peakMiB = 0;
    QByteArray output;
    // For each marker asked for, when it first showed in the output (ms after the start), or -1.
    std::vector<double> markerMs;
};

// Starts `program` with `arguments` and this process's environment plus `environment`
// ("NAME=value" items), and measures it without Qt's process machinery in between. Without
// markers it waits for the child's end; with markers it kills the child as soon as all of them
// have shown in its output (or after `timeoutMs`). `input` is its standard input (small: it is
// written whole before the output is read).
ChildRun runChild(const QString &program, const QStringList &arguments,
                  const QStringList &environment = {}, const QList<QByteArray> &markers = {},
                  int timeoutMs = 60'000, const QByteArray &input = {});

} // namespace sepal::bench
