// Health report of a large vault and the per-keystroke strength estimate.
#include "realistic_vault.h"

#include "core/health.h"
#include "core/password_tools.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

using namespace sepal;

namespace {

const DateTime now = bench::realisticNow();

void BM_HealthAnalyze(benchmark::State &state) {
    const QList<Entry> entries = bench::realisticEntries(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(HealthReport::analyze(entries, now));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HealthAnalyze)->Arg(10'000)->Unit(benchmark::kMillisecond);

double heapMiB() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1 << 20);
}

// A large vault judged into an empty memo, as at unlock; counter held_MiB: the report and the
// memo, which stay while the vault is open.
void BM_HealthFirstJudgement(benchmark::State &state) {
    const QList<Entry> entries = bench::realisticEntries(int(state.range(0)));
    double held = 0;
    for (auto _ : state) {
        const double before = heapMiB();
        HealthMemo memo;
        const HealthReport report = HealthReport::analyze(entries, now, &memo);
        held = heapMiB() - before;
        benchmark::DoNotOptimize(report.score());
    }
    state.counters["held_MiB"] = held;
}
BENCHMARK(BM_HealthFirstJudgement)->Arg(100'000)->Unit(benchmark::kMillisecond);

// One password edited, judged through the memo of the list before, as after each edit.
void BM_HealthFollowsAnEdit(benchmark::State &state) {
    const QList<Entry> entries = bench::realisticEntries(int(state.range(0)));
    QList<Entry> edited = entries;
    edited[edited.size() / 2].password = QStringLiteral("Kebun-Teh-Sore-41-Cerah");
    HealthMemo memo;
    HealthReport::analyze(entries, now, &memo);
    bool turn = false;
    for (auto _ : state) {
        turn = !turn;
        benchmark::DoNotOptimize(HealthReport::analyze(turn ? edited : entries, now, &memo));
    }
}
BENCHMARK(BM_HealthFollowsAnEdit)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_EstimateStrength(benchmark::State &state) {
    const QList<QString> passwords{generatePassword(), generatePassphrase(5),
                                   QStringLiteral("Password123!"), QStringLiteral("kopi susu"),
                                   generatePassword({.length = 64})};
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(estimateStrength(passwords[i++ % passwords.size()]));
}
BENCHMARK(BM_EstimateStrength)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
