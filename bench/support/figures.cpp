/*
 * Reads the system's clocks, keeps samples under text names and prints their medians. A Stopwatch
 * notes wall and CPU time when it is built; the Sample from its elapsed() goes into Figures::add,
 * and the lookups and print find it again by exactly the same name. Output goes to standard
 * output, either as aligned lines for reading or as SUMMARY rows with bars between the fields.
 */
#include "figures.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace sepal::bench {

namespace {

qint64 clockNs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

QString targetSuffix(const QString &target) {
    return target.isEmpty() ? QString() : QStringLiteral("   target %1").arg(target);
}

} // namespace

qint64 monotonicNs() {
    return clockNs(CLOCK_MONOTONIC);
}

// Counts the CPU time of all threads of the process, so it can exceed the wall time when workers
// run in parallel.
qint64 processCpuNs() {
    return clockNs(CLOCK_PROCESS_CPUTIME_ID);
}

Stopwatch::Stopwatch() : _wallNs(monotonicNs()), _cpuNs(processCpuNs()) {}

// Leaves the start untouched, so it can be read repeatedly. 1,500,000 ns become 1.5 ms.
Sample Stopwatch::elapsed() const {
    return {(monotonicNs() - _wallNs) / 1e6, (processCpuNs() - _cpuNs) / 1e6};
}

// Takes a copy because sorting reorders it. For 4, 1, 3, 2 the middle index is 2 and the result (2
// + 3) / 2 = 2.5.
double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void Figures::add(const QString &name, Sample sample) {
    _samples[name].push_back(sample);
}

// An unknown name gives 0, which callers can treat as not measured.
double Figures::wallMs(const QString &name) const {
    const auto found = _samples.find(name);
    if (found == _samples.end())
        return 0;
    std::vector<double> values;
    for (const Sample &sample : found->second)
        values.push_back(sample.wallMs);
    return median(values);
}

double Figures::cpuMs(const QString &name) const {
    const auto found = _samples.find(name);
    if (found == _samples.end())
        return 0;
    std::vector<double> values;
    for (const Sample &sample : found->second)
        values.push_back(sample.cpuMs);
    return median(values);
}

// The range in brackets covers wall time only. The two medians are taken separately and may come
// from different runs.
void Figures::print(const QString &name, const QString &target) const {
    const auto found = _samples.find(name);
    if (found == _samples.end())
        return;
    double fastest = found->second.front().wallMs;
    double slowest = fastest;
    for (const Sample &sample : found->second) {
        fastest = std::min(fastest, sample.wallMs);
        slowest = std::max(slowest, sample.wallMs);
    }
    std::printf("  %-50s %2zu runs  wall %7.1f ms (%.1f-%.1f)  CPU %7.1f ms%s\n", qPrintable(name),
                found->second.size(), wallMs(name), fastest, slowest, cpuMs(name),
                qPrintable(targetSuffix(target)));
}

void printFigure(const QString &label, double value, const char *unit, const QString &target) {
    std::printf("  %-50s %8.2f %s%s\n", qPrintable(label), value, unit,
                qPrintable(targetSuffix(target)));
}

// The bar separates the fields, so none of the texts may contain one.
void summaryRow(const QString &row, const QString &value, const QString &target, bool met) {
    std::printf("SUMMARY|%s|%s|%s|%s\n", qPrintable(row), qPrintable(value), qPrintable(target),
                met ? "met" : "not met");
    std::fflush(stdout);
}

// Keeps the four fields of summaryRow and counts a missing measurement as "not met".
void summaryNotMeasured(const QString &row, const QString &why, const QString &target) {
    std::printf("SUMMARY|%s|not measured: %s|%s|not met\n", qPrintable(row), qPrintable(why),
                qPrintable(target));
    std::fflush(stdout);
}

} // namespace sepal::bench
