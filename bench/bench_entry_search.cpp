// The search texts kept with a large list: making them at unlock, following one edit, one scan per
// query, and the heap they hold (counter "held_MiB"), which stays resident while the vault is open.
#include "realistic_vault.h"

#include "core/entry_search.h"
#include "core/vault_payload.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

using namespace sepal;

namespace {

constexpr int hugeVault = 100'000;

// Read back from its payload, as an unlock makes it: in order in memory, with shared texts.
const QList<Entry> &vault() {
    static const QList<Entry> entries = [] {
        QList<Entry> made = bench::realisticEntries(hugeVault);
        sortEntries(made);
        SecretText payload;
        writePayload(payload, made, {}, bench::realisticNow());
        made.clear();
        return readPayload(payload.take()).entries;
    }();
    return entries;
}

double heapMiB() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1 << 20);
}

void BM_IndexMade(benchmark::State &state) {
    const QList<Entry> &entries = vault();
    double held = 0;
    for (auto _ : state) {
        const double before = heapMiB();
        const EntrySearchIndex index(entries);
        held = heapMiB() - before;
        benchmark::DoNotOptimize(index.size());
    }
    state.counters["held_MiB"] = held;
}
BENCHMARK(BM_IndexMade)->Unit(benchmark::kMillisecond);

// The texts after an edit of one entry's username, made from those before it.
void BM_IndexFollowsAnEdit(benchmark::State &state) {
    const QList<Entry> &entries = vault();
    const EntrySearchIndex previous(entries);
    QList<Entry> edited = entries;
    edited[hugeVault / 2].username = QStringLiteral("Nama.Baru@mail.example");
    for (auto _ : state) {
        const EntrySearchIndex followed(edited, entries, previous);
        benchmark::DoNotOptimize(followed.size());
    }
}
BENCHMARK(BM_IndexFollowsAnEdit)->Unit(benchmark::kMillisecond);

// One scan of every text: a letter found in most entries, a word in a tenth, a non-ASCII title,
// and a text found nowhere.
void BM_IndexScan(benchmark::State &state) {
    static const EntrySearchIndex index(vault());
    const QList<QString> queries{QStringLiteral("a"),       QStringLiteral("mail"),
                                 QStringLiteral("situs 9"), QStringLiteral("müller"),
                                 QStringLiteral("i̇ş"),      QStringLiteral("tidak ada")};
    const QString &query = queries[state.range(0)];
    state.SetLabel(query.toStdString());
    for (auto _ : state)
        benchmark::DoNotOptimize(index.matching(query));
}
BENCHMARK(BM_IndexScan)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
