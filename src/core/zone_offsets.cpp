#include "zone_offsets.h"

#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace sepal {

namespace {

// Stored times outside these years keep the offset at the nearer end. Made on use: times may be
// read while static objects are still being made.
QDateTime tableStart() {
    return QDateTime(QDate(1800, 1, 1), QTime(0, 0), Qt::UTC);
}
QDateTime tableEnd() {
    return QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC);
}

// Tables are kept for the whole run, one per zone seen, so a reader never holds a table that
// goes away.
struct LocalZones {
    std::mutex mutex;
    std::map<QByteArray, std::unique_ptr<const ZoneOffsets>> tables;
    std::atomic<const ZoneOffsets *> current = nullptr;

    const ZoneOffsets &load(const QTimeZone &zone) {
        const std::lock_guard lock(mutex);
        auto &table = tables[zone.isValid() ? zone.id() : QByteArray()];
        if (!table)
            table = std::make_unique<const ZoneOffsets>(zone);
        current.store(table.get(), std::memory_order_release);
        return *table;
    }
};

LocalZones &localZones() {
    static LocalZones zones;
    return zones;
}

int offsetAt(const std::vector<qint64> &from, const std::vector<int> &offsets, int initial,
             qint64 seconds) {
    const auto after = std::upper_bound(from.begin(), from.end(), seconds);
    return after == from.begin() ? initial : offsets[std::size_t(after - from.begin() - 1)];
}

} // namespace

ZoneOffsets::ZoneOffsets(const QTimeZone &zone) {
    // An unknown zone is UTC, as the C library takes it.
    if (!zone.isValid())
        return;
    const QDateTime start = tableStart();
    const QDateTime end = tableEnd();
    _initial = zone.offsetFromUtc(start);
    QDateTime last = start;
    for (const auto &transition : zone.transitions(start, end)) {
        _append(transition.atUtc.toSecsSinceEpoch(), transition.offsetFromUtc);
        last = transition.atUtc;
    }
    // Qt lists only the transitions the zone file spells out (to 2037); later ones follow from the
    // zone's rule and come one at a time, asked for from just after the last one (Qt finds none
    // from that very instant).
    for (;;) {
        const auto next = zone.nextTransition(last.addSecs(1));
        if (!next.atUtc.isValid() || next.atUtc <= last || next.atUtc >= end)
            break;
        _append(next.atUtc.toSecsSinceEpoch(), next.offsetFromUtc);
        last = next.atUtc;
    }
}

void ZoneOffsets::_append(qint64 utcSeconds, int offset) {
    const int before = _offset.empty() ? _initial : _offset.back();
    if (offset == before)
        return;
    // Wall times below the later of the two readings still belong to the earlier offset: that
    // covers both the skipped and the repeated stretch.
    qint64 wallFrom = utcSeconds + std::max(before, offset);
    if (!_wallFrom.empty())
        wallFrom = std::max(wallFrom, _wallFrom.back());
    _utcFrom.push_back(utcSeconds);
    _wallFrom.push_back(wallFrom);
    _offset.push_back(offset);
}

int ZoneOffsets::atUtc(qint64 utcSeconds) const {
    return offsetAt(_utcFrom, _offset, _initial, utcSeconds);
}

int ZoneOffsets::atLocal(qint64 wallSeconds) const {
    return offsetAt(_wallFrom, _offset, _initial, wallSeconds);
}

const ZoneOffsets &ZoneOffsets::local() {
    LocalZones &zones = localZones();
    const ZoneOffsets *table = zones.current.load(std::memory_order_acquire);
    return table ? *table : zones.load(QTimeZone::systemTimeZone());
}

void ZoneOffsets::reloadLocal() {
    localZones().load(QTimeZone::systemTimeZone());
}

void ZoneOffsets::useLocal(const QTimeZone &zone) {
    localZones().load(zone);
}

} // namespace sepal
