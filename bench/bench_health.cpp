// Health report of a large vault and the per-keystroke strength estimate.
#include "realistic_vault.h"

#include "core/health.h"
#include "core/password_tools.h"

#include <benchmark/benchmark.h>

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
