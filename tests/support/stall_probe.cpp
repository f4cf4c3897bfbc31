/*
 * Measures event loop stalls by timing the gaps between ticks of a 1 ms timer, from start to stop.
 */
#include "stall_probe.h"

namespace sepal::test {

StallProbe::StallProbe() {
    _timer.setTimerType(Qt::PreciseTimer);
    _timer.setInterval(1);
    QObject::connect(&_timer, &QTimer::timeout, [this] {
        const qint64 now = _clock.nsecsElapsed();
        _longestNs = qMax(_longestNs, now - _lastNs);
        _lastNs = now;
        ++_ticks;
    });
}

void StallProbe::start() {
    _longestNs = 0;
    _ticks = 0;
    _clock.start();
    // Zero matches the clock just restarted, so the first gap runs from start.
    _lastNs = 0;
    _timer.start();
}

void StallProbe::stop() {
    // A repeated stop keeps the first results.
    if (!_timer.isActive())
        return;
    _timer.stop();
    _stoppedNs = _clock.nsecsElapsed();
    // The time since the last tick counts as well.
    _longestNs = qMax(_longestNs, _stoppedNs - _lastNs);
}

} // namespace sepal::test
