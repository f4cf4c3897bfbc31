// The work that follows a one-field edit of a realistic vault of 100,000 entries, piece by piece,
// on one thread: the next list made from the present one, the old list zeroed and freed, the
// health judgement and the search texts carried over from the last ones. Together they are what
// an edit costs beyond its save (bench_ui_stall sets the two against each other in the window).
#include "realistic_vault.h"

#include "core/entry_search.h"
#include "core/health.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <utility>

using namespace sepal;

namespace {

constexpr int hugeVault = 100'000;
const DateTime now = bench::realisticNow();

// The lists, judgement and search texts of a vault as an edit leaves them, one edit after another.
struct Edits {
    QList<Entry> present = bench::realisticEntries(hugeVault);
    HealthMemo memo;
    std::unique_ptr<EntrySearchIndex> index = std::make_unique<EntrySearchIndex>(present);
    int edits = 0;

    Edits() { HealthReport::analyze(present, now, &memo); }

    // As the controller's upsert builds it: a password changed, the entry put in its place.
    QList<Entry> next() {
        ++edits;
        const Entry changed = present.at((edits * 997) % present.size())
                                  .edit({.password = QStringLiteral("Ganti-%1-x7#Lq9").arg(edits)},
                                        now.addUsecs(edits));
        return withReplaced(present, changed.id, changed);
    }
};

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// `piece` gets the present list and the next one and does its part; only that part is timed.
template <typename Piece> void measure(benchmark::State &state, Piece piece) {
    Edits edits;
    for (auto _ : state) {
        QList<Entry> next = edits.next();
        const Clock::time_point start = Clock::now();
        piece(edits, next);
        state.SetIterationTime(secondsSince(start));
        wipeEntries(edits.present);
        edits.present = std::move(next);
    }
}

void BM_NextList(benchmark::State &state) {
    Edits edits;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        QList<Entry> next = edits.next();
        state.SetIterationTime(secondsSince(start));
        wipeEntries(edits.present);
        edits.present = std::move(next);
    }
}
BENCHMARK(BM_NextList)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WipeOldList(benchmark::State &state) {
    measure(state, [](Edits &edits, const QList<Entry> &) { wipeEntries(edits.present); });
}
BENCHMARK(BM_WipeOldList)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HealthAfterEdit(benchmark::State &state) {
    measure(state, [](Edits &edits, const QList<Entry> &next) {
        benchmark::DoNotOptimize(HealthReport::analyze(next, now, &edits.memo));
    });
}
BENCHMARK(BM_HealthAfterEdit)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SearchTextsAfterEdit(benchmark::State &state) {
    measure(state, [](Edits &edits, const QList<Entry> &next) {
        edits.index = std::make_unique<EntrySearchIndex>(next, edits.present, *edits.index);
    });
}
BENCHMARK(BM_SearchTextsAfterEdit)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
