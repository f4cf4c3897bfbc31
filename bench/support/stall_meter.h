#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace sepal::bench {

// Ticks every millisecond on the thread that owns it and records the longest gap between two
// ticks, as wall time and as that thread's own CPU time. On a busy machine the wall gap also holds
// the time other processes took the core; the CPU gap is what the thread itself held up its loop.
class StallMeter {
public:
    StallMeter();

    void start();
    void stop();

    double longestWallMs() const { return _longestWallNs / 1e6; }
    double longestCpuMs() const { return _longestCpuNs / 1e6; }

private:
    void tick();

    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _lastWallNs = 0;
    qint64 _lastCpuNs = 0;
    qint64 _longestWallNs = 0;
    qint64 _longestCpuNs = 0;
};

// Runs the event loop for `ms`, or until `done` holds (checked every millisecond; false when the
// time ran out first). Unlike QTest::qWait, it never naps between turns, a gap that a StallMeter
// running meanwhile would count as a stall.
bool spinEventLoop(int ms, const std::function<bool()> &done = {});

} // namespace sepal::bench
