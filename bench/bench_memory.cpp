// Memory of the program with a realistic 10,000-entry vault and the key derivation of a new vault:
// the peak (VmHWM) and the resident size (VmRSS) after each unlock and each lock over five cycles,
// with the shell shown. After a lock the resident size should come back to the same level each
// time instead of growing.
#include "await_task.h"
#include "realistic_vault.h"
#include "widget_benchmarks.h"

#include "core/vault_controller.h"
#include "ui/shell/app_shell.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace sepal;
using namespace sepal::bench;

namespace {

// A value of /proc/self/status in MiB, such as "VmHWM" or "VmRSS".
double statusMiB(const QByteArray &field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

struct Reading {
    double peakMiB;
    double residentMiB;
};

Reading reading() {
    return {statusMiB("VmHWM"), statusMiB("VmRSS")};
}

std::vector<std::pair<Reading, Reading>> cycles;
Reading before{};

void lockUnlockCycles(benchmark::State &state) {
    QTemporaryDir directory;
    writeRealisticVault(directory.path(), mediumVault, realKdf());
    VaultController controller(VaultControllerOptions{
        .store = VaultStore([path = directory.path()] { return path; }),
        .clearClipboard = [] {},
    });
    test::awaitTask(controller.init());
    AppShell shell(controller);
    shell.resize(1120, 720);
    shell.show();
    QTest::qWait(300);
    before = reading();
    for (auto _ : state) {
        test::awaitTask(controller.unlock(realisticPassword()));
        QTest::qWait(AppShell::crossFadeMs + 300);
        const Reading unlocked = reading();
        controller.lock();
        QTest::qWait(AppShell::crossFadeMs + 300);
        cycles.emplace_back(unlocked, reading());
    }
    state.counters["resident_after_last_lock_MiB"] = cycles.back().second.residentMiB;
}
BENCHMARK(lockUnlockCycles)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    runWidgetBenchmarks(argc, argv);

    std::printf(
        "\nmemory over lock-unlock cycles, 10,000 entries, real key derivation, shell shown "
        "(MiB; target: resident after lock flat across cycles):\n");
    std::printf("  before the first unlock: resident %.1f, peak %.1f\n", before.residentMiB,
                before.peakMiB);
    for (size_t i = 0; i < cycles.size(); ++i)
        std::printf(
            "  cycle %zu: after unlock resident %6.1f peak %6.1f | after lock resident %6.1f "
            "peak %6.1f\n",
            i + 1, cycles[i].first.residentMiB, cycles[i].first.peakMiB,
            cycles[i].second.residentMiB, cycles[i].second.peakMiB);
    if (cycles.size() > 1)
        std::printf("  growth of the resident size after lock, cycle 1 to %zu: %+.1f MiB\n",
                    cycles.size(),
                    cycles.back().second.residentMiB - cycles.front().second.residentMiB);
    return 0;
}
