/*
 * Measures how long a thread keeps its event loop waiting. Each tick compares the wall and CPU
 * clocks with the last tick's and keeps the two maxima separately, so they may come from different
 * gaps. start must run on the measured thread, whose CPU clock is the one read.
 */
#include "stall_meter.h"

#include <QEventLoop>

#include <algorithm>
#include <ctime>

namespace sepal::bench {

namespace {

qint64 threadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace

StallMeter::StallMeter() {
    _timer.setTimerType(Qt::PreciseTimer);
    _timer.setInterval(1);
    QObject::connect(&_timer, &QTimer::timeout, [this] { tick(); });
}

void StallMeter::start() {
    _longestWallNs = _longestCpuNs = 0;
    _clock.start();
    _lastWallNs = 0;
    _lastCpuNs = threadCpuNs();
    _timer.start();
}

void StallMeter::stop() {
    if (!_timer.isActive())
        return;
    // Counts the gap still open, so that a stall running up to this call is not lost.
    tick();
    _timer.stop();
}

void StallMeter::tick() {
    const qint64 wall = _clock.nsecsElapsed();
    const qint64 cpu = threadCpuNs();
    _longestWallNs = std::max(_longestWallNs, wall - _lastWallNs);
    _longestCpuNs = std::max(_longestCpuNs, cpu - _lastCpuNs);
    _lastWallNs = wall;
    _lastCpuNs = cpu;
}

bool spinEventLoop(int ms, const std::function<bool()> &done) {
    QEventLoop loop;
    bool finished = false;
    QTimer check;
    check.setTimerType(Qt::PreciseTimer);
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done && done()) {
            finished = true;
            loop.quit();
        }
    });
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    // Checked before the loop starts, so a condition that already holds costs no wait.
    if (done && done())
        return true;
    if (done)
        check.start(1);
    loop.exec();
    return finished;
}

} // namespace sepal::bench
