#pragma once

#include <QString>

#include <map>
#include <vector>

namespace sepal::bench {

// Wall and CPU time of one run, in milliseconds.
struct Sample {
    double wallMs = 0;
    double cpuMs = 0;
};

// Wall time and the whole process's CPU time (every thread) from construction.
class Stopwatch {
public:
    Stopwatch();
    Sample elapsed() const;

private:
    qint64 _wallNs;
    qint64 _cpuNs;
};

qint64 monotonicNs();
qint64 processCpuNs();

// Figures collected by name over repetitions, printed as medians after the runs.
class Figures {
public:
    void add(const QString &name, Sample sample);
    // The median wall time of `name` (0 when it has no samples).
    double wallMs(const QString &name) const;
    double cpuMs(const QString &name) const;
    bool has(const QString &name) const { return _samples.count(name) > 0; }
    size_t runs(const QString &name) const { return has(name) ? _samples.at(name).size() : 0; }

    // One line: name, runs, wall median, minimum and maximum, CPU median, and the target if any.
    void print(const QString &name, const QString &target = {}) const;

private:
    std::map<QString, std::vector<Sample>> _samples;
};

// A line "label: value unit (target)" of a derived figure such as a difference or a ratio.
void printFigure(const QString &label, double value, const char *unit, const QString &target = {});

double median(std::vector<double> values);

// A row of the table that closes `make bench`: the line "SUMMARY|row|value|target|met" on
// standard output, which bench/run-all collects from every program.
void summaryRow(const QString &row, const QString &value, const QString &target, bool met);
// The row of a figure that could not be measured, with the reason as its value.
void summaryNotMeasured(const QString &row, const QString &why, const QString &target);

} // namespace sepal::bench
