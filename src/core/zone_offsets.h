#pragma once

#include <QTimeZone>

#include <vector>

namespace sepal {

// A zone's offsets from UTC as a table of its transitions, so that a stored time costs a binary
// search instead of a call into the C library, which checks the zone file on every call.
// Immutable once built, so any thread may read it.
class ZoneOffsets {
public:
    explicit ZoneOffsets(const QTimeZone &zone);

    // Seconds east of UTC at this instant.
    int atUtc(qint64 utcSeconds) const;

    // Seconds east of UTC for a wall-clock time, counted in seconds as if it were UTC. A time the
    // clock skipped takes the offset before the change, so it reads as the later time the clock
    // showed instead; a time the clock showed twice reads as the earlier instant.
    int atLocal(qint64 wallSeconds) const;

    // The system's zone, built on first use.
    static const ZoneOffsets &local();
    // Looks at the system's zone setting again; a change applies to the conversions that follow.
    static void reloadLocal();
    // Takes this zone as the system's until the next reload. Windows has no zone setting of one
    // process, so tests there name their zone here.
    static void useLocal(const QTimeZone &zone);

private:
    void _append(qint64 utcSeconds, int offset);

    int _initial = 0;
    // Per transition, ascending: its instant, the wall time from which its offset applies, and
    // the offset from then on.
    std::vector<qint64> _utcFrom;
    std::vector<qint64> _wallFrom;
    std::vector<int> _offset;
};

} // namespace sepal
