// Unlock and save of a realistic 10,000-entry vault. The unlock runs with the tests' tiny key
// derivation (measured alone below), so its time is what the unlock costs beyond the derivation.
// The first benchmark reports the process's peak memory after real 64 MiB unlocks.
#include "vault_fixture.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace sepal;
using namespace sepal::test;

namespace {

const QString master = QStringLiteral("benchmark master password");

QString word(QRandomGenerator &random, int length) {
    QString text;
    for (int i = 0; i < length; ++i)
        text += QChar(u'a' + char16_t(random.bounded(26)));
    return text;
}

QList<Entry> realisticEntries(int count, const DateTime &now) {
    QRandomGenerator random(42);
    QList<Entry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString site = word(random, 4 + random.bounded(8));
        Entry entry = Entry::create(site.left(1).toUpper() + site.mid(1),
                                    word(random, 6) + QStringLiteral("@mail.example"),
                                    word(random, 16 + random.bounded(8)),
                                    QStringLiteral("https://www.%1.com/login").arg(site),
                                    random.bounded(4) == 0 ? word(random, 60) : QString(), now);
        const int changes = random.bounded(6);
        for (int c = 0; c < changes; ++c)
            entry = entry.edit({.favorite = entry.favorite, .password = word(random, 20)}, now);
        entry.favorite = random.bounded(10) == 0;
        entries.append(entry);
    }
    return entries;
}

struct Vault10k {
    VaultFixture fixture;
    Vault10k() {
        fixture.createVault(master);
        auto &vault = fixture.controller();
        awaitTask(vault.addAll(realisticEntries(10'000, vault.now())));
    }
};

Vault10k &vault10k() {
    static Vault10k vault;
    return vault;
}

void BM_RealUnlockPeakMemory(benchmark::State &state) {
    VaultFixture fixture;
    VaultController real(
        VaultControllerOptions{.store = VaultStore([dir = fixture.directory()] { return dir; })});
    awaitTask(real.init());
    awaitTask(real.create(master));
    awaitTask(real.addAll(realisticEntries(10'000, real.now())));
    real.lock();
    for (auto _ : state)
        awaitTask(real.unlock(master)), real.lock();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MiB"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_RealUnlockPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_UnlockBeyondDerivation(benchmark::State &state) {
    auto &fixture = vault10k().fixture;
    auto &vault = fixture.controller();
    for (auto _ : state) {
        vault.lock();
        awaitTask(vault.unlock(master));
    }
    state.counters["entries"] = double(vault.entries().size());
    state.counters["file_MB"] = double(fixture.vaultBytes().size()) / 1e6;
}
BENCHMARK(BM_UnlockBeyondDerivation)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TestDerivation(benchmark::State &state) {
    const KdfParams params = fastKdf();
    for (auto _ : state)
        benchmark::DoNotOptimize(VaultCrypto::deriveKeySync(master.toUtf8(), params));
}
BENCHMARK(BM_TestDerivation)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State &state) {
    auto &vault = vault10k().fixture.controller();
    if (vault.status() != VaultStatus::unlocked)
        awaitTask(vault.unlock(master));
    bool flag = false;
    for (auto _ : state)
        awaitTask(vault.setCheckUpdates(flag = !flag));
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
