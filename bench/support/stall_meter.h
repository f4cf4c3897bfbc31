#pragma once

#include <QElapsedTimer>
#include <QTimer>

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

} // namespace sepal::bench
