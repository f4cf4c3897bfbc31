// Unlock and save of realistic vaults of 1,000, 10,000 and 50,000 entries, warm in one process.
// The vaults use the tests' tiny key derivation (measured alone below), so an unlock's time is what
// it costs beyond the derivation; a save includes writing and flushing the file. The scaling from
// one size to the next should stay linear (10× and 5×).
#include "await_task.h"
#include "figures.h"
#include "realistic_vault.h"

#include "core/vault_controller.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace sepal;
using namespace sepal::bench;

namespace {

// Samples are filed under text names that main and printScaling build again when they print. A
// name spelled differently there finds no samples, and its line silently stays out of the output.
Figures figures;

// Whole thousands by integer division, so 10,000 gives "10k". The result becomes part of the
// figures' names, and printScaling spells out "1k", "10k" and "50k" itself, so a changed vault
// size must be changed there too.
QString sizeName(int count) {
    return QStringLiteral("%1k").arg(count / 1000);
}

// A vault on disk of `count` entries, opened by a controller as the program opens it.
struct OpenVault {
    int count;
    // Declared before the controller, so it is destroyed after it: the directory is removed only
    // once the controller that uses it is gone.
    QTemporaryDir directory;
    std::unique_ptr<VaultController> controller;

    // Only init is awaited here. No password is given, so a benchmark has to unlock the vault
    // before it can work on its entries.
    explicit OpenVault(int size) : count(size) {
        writeRealisticVault(directory.path(), count, tinyKdf());
        controller = std::make_unique<VaultController>(VaultControllerOptions{
            .store = VaultStore([path = directory.path()] { return path; }),
            .clock = realisticNow,
            .kdfFactory = tinyKdf,
            .clearClipboard = [] {},
        });
        test::awaitTask(controller->init());
    }
};

// One vault at a time: the 50k one alone holds a few hundred MiB. It ends before the application
// object.
std::unique_ptr<OpenVault> current;

// Reuses the vault while the size stays the same; registerAll puts the unlock and save of one size
// next to each other, so it is built once for both. The reference is valid until a call with
// another size.
VaultController &vaultOf(int count) {
    if (!current || current->count != count) {
        // Frees the old vault first; the assignment alone would build the new one while the old
        // one still held its memory.
        current.reset();
        current = std::make_unique<OpenVault>(count);
    }
    return *current->controller;
}

void unlock(benchmark::State &state, int count) {
    VaultController &vault = vaultOf(count);
    for (auto _ : state) {
        // Locking comes before the stopwatch starts, so its cost stays out of the sample.
        vault.lock();
        const Stopwatch watch;
        if (!test::awaitTask(vault.unlock(realisticPassword())))
            state.SkipWithError("the vault did not open");
        const Sample sample = watch.elapsed();
        figures.add(QStringLiteral("unlock beyond derivation, %1").arg(sizeName(count)), sample);
        // The library wants seconds: a sample of 250 ms is passed as 0.25. UseManualTime makes it
        // report this value instead of its own timing.
        state.SetIterationTime(sample.wallMs / 1e3);
    }
    state.counters["entries"] = double(vault.entries().size());
}

void save(benchmark::State &state, int count) {
    VaultController &vault = vaultOf(count);
    // The unlock benchmark leaves the vault open, but a filter on the command line may run the
    // saves alone. This unlock is not timed.
    if (vault.status() != VaultStatus::unlocked)
        test::awaitTask(vault.unlock(realisticPassword()));
    bool flag = false;
    for (auto _ : state) {
        const Stopwatch watch;
        // The flag flips on each pass (true, false, true), so no save repeats the value of the one
        // before it.
        test::awaitTask(vault.setCheckUpdates(flag = !flag));
        const Sample sample = watch.elapsed();
        figures.add(QStringLiteral("warm save incl. fsync, %1").arg(sizeName(count)), sample);
        state.SetIterationTime(sample.wallMs / 1e3);
    }
}

void tinyDerivation(benchmark::State &state) {
    const KdfParams params = tinyKdf();
    const QByteArray password = realisticPassword().toUtf8();
    for (auto _ : state) {
        const Stopwatch watch;
        // Keeps the result in use, so that the compiler cannot drop the derivation as dead code.
        benchmark::DoNotOptimize(VaultCrypto::deriveKeySync(password, params));
        figures.add(QStringLiteral("tiny derivation inside those unlocks"), watch.elapsed());
    }
}

void registerAll() {
    for (const int count : {smallVault, mediumVault, largeVault}) {
        const int repetitions = count == largeVault ? 4 : count == mediumVault ? 7 : 15;
        // The lambda takes the size by value because it runs from RunSpecifiedBenchmarks, long
        // after this loop has ended.
        benchmark::RegisterBenchmark(qPrintable(QStringLiteral("unlock/%1").arg(sizeName(count))),
                                     [count](benchmark::State &state) { unlock(state, count); })
            ->Iterations(repetitions)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(qPrintable(QStringLiteral("save/%1").arg(sizeName(count))),
                                     [count](benchmark::State &state) { save(state, count); })
            ->Iterations(repetitions)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("tiny_derivation", tinyDerivation)
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond);
}

// `work` is the part of a figure's name before the comma. Medians of 12 ms at 1k and 126 ms at 10k
// print 10.50. A size without samples has the median 0, and its ratios are left out, which also
// avoids a division by zero.
void printScaling(const QString &work) {
    const double small = figures.wallMs(QStringLiteral("%1, 1k").arg(work));
    const double medium = figures.wallMs(QStringLiteral("%1, 10k").arg(work));
    const double large = figures.wallMs(QStringLiteral("%1, 50k").arg(work));
    if (small > 0 && medium > 0)
        printFigure(QStringLiteral("%1: 10k / 1k").arg(work), medium / small, "x",
                    QStringLiteral("about 10 (linear)"));
    if (medium > 0 && large > 0)
        printFigure(QStringLiteral("%1: 50k / 10k").arg(work), large / medium, "x",
                    QStringLiteral("about 5 (linear)"));
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nvault work, warm in one process (medians; CPU of all threads):\n");
    for (const int count : {smallVault, mediumVault, largeVault}) {
        const QString size = sizeName(count);
        figures.print(QStringLiteral("unlock beyond derivation, %1").arg(size));
        figures.print(QStringLiteral("warm save incl. fsync, %1").arg(size),
                      count == mediumVault ? QStringLiteral("<= 60 ms") : QString());
    }
    figures.print(QStringLiteral("tiny derivation inside those unlocks"));
    std::printf("scaling:\n");
    printScaling(QStringLiteral("unlock beyond derivation"));
    printScaling(QStringLiteral("warm save incl. fsync"));
    // Left to static destruction, the vault would outlive `application`, which is a local of main.
    current.reset();
    return 0;
}
