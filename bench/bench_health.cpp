// Health report of a large vault and the per-keystroke strength estimate.
#include "core/health.h"
#include "core/password_tools.h"

#include <benchmark/benchmark.h>

using namespace sepal;

namespace {

const DateTime now = DateTime::fromUsecsSinceEpoch(1'750'000'000'000'000);

// A vault in which some passwords are weak, some reused, some old and some breached.
QList<Entry> vault(int size) {
    QList<Entry> entries;
    entries.reserve(size);
    for (int i = 0; i < size; ++i) {
        Entry e;
        e.id = QString::number(i, 16).rightJustified(16, u'0');
        e.title = QStringLiteral("Site %1").arg(i);
        e.username = QStringLiteral("user%1@mail.example").arg(i);
        e.password = i % 10 == 0  ? QStringLiteral("sayang%1").arg(i % 7)
                     : i % 3 == 0 ? generatePassphrase(4)
                                  : generatePassword();
        e.url = QStringLiteral("https://site%1.example/login").arg(i);
        const qint64 age = (i % 5 == 0 ? 500 : 30) * usecsPerDay;
        e.createdAt = e.updatedAt = e.passwordChangedAt = now.addUsecs(-age);
        if (i % 17 == 0)
            e.breachCount = i;
        entries.append(e);
    }
    return entries;
}

void BM_HealthAnalyze(benchmark::State &state) {
    const QList<Entry> entries = vault(int(state.range(0)));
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
