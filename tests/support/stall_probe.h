#pragma once

#include <QElapsedTimer>
#include <QTimer>

namespace sepal::test {

// Ticks every millisecond on the thread that owns it and records the longest gap between two
// ticks: how long that thread's event loop was held up.
class StallProbe {
public:
    StallProbe();

    void start();
    void stop();

    double longestStallMs() const { return _longestNs / 1e6; }
    int ticks() const { return _ticks; }
    double elapsedMs() const { return _stoppedNs / 1e6; }

private:
    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _lastNs = 0;
    qint64 _longestNs = 0;
    int _ticks = 0;
    qint64 _stoppedNs = 0;
};

} // namespace sepal::test
