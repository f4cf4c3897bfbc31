// Memory of the program in its shown window (on an X server of its own when Xvfb is installed)
// with a realistic 10,000-entry vault and the key derivation of a new vault: the resident size
// (VmRSS) after each unlock and each lock over twenty cycles (target: after a lock flat within
// 2 MiB). And the peak of a fresh process that opens a 100,000-entry vault, the window against
// `sepal-cli ls` (target: at most 2.5 times the payload, the terminal front end no more than the
// window). SEPAL_BENCH_CYCLES_ONLY=1 measures the cycles alone.
#include "await_task.h"
#include "child_process.h"
#include "figures.h"
#include "realistic_vault.h"
#include "stall_meter.h"
#include "widget_benchmarks.h"
#include "x_server.h"

#include "app/application.h"
#include "core/heap.h"
#include "core/vault_controller.h"
#include "ui/shell/app_shell.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <malloc.h>

using namespace sepal;
using namespace sepal::bench;

namespace {

constexpr int cycleCount = 20;
constexpr int hugeVault = 100'000;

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

// Resident size of one cycle: after the unlock and after the lock; when the latter is more than
// 2 MiB above the lowest so far, also once the pool threads are idle and then after a trim of the
// heap, which tell whether pending work, free heap or live memory held it (0: not measured).
struct Cycle {
    double unlocked = 0;
    double locked = 0;
    double poolIdle = 0;
    double trimmed = 0;
};
std::vector<Cycle> cycles;
double lowestLocked = 1e9;
double before = 0;
QString platform;

std::unique_ptr<VaultController> controllerOn(const QString &directory) {
    auto controller = std::make_unique<VaultController>(VaultControllerOptions{
        .store = VaultStore([directory] { return directory; }),
        .clearClipboard = [] {},
    });
    test::awaitTask(controller->init());
    return controller;
}

void lockUnlockCycles(benchmark::State &state) {
    QTemporaryDir directory;
    writeRealisticVault(directory.path(), mediumVault, realKdf());
    const std::unique_ptr<VaultController> controller = controllerOn(directory.path());
    AppShell shell(*controller);
    manageHeap(*controller, shell);
    shell.resize(1120, 720);
    shell.show();
    spinEventLoop(600);
    before = statusMiB("VmRSS");
    for (auto _ : state) {
        test::awaitTask(controller->unlock(realisticPassword()));
        spinEventLoop(AppShell::crossFadeMs + 400);
        const double unlocked = statusMiB("VmRSS");
        // Measured once the lock is over: its fade ended and the home screen, which holds the
        // list's texts to the end, deleted. On a busy machine a fixed wait may end before that.
        bool faded = false;
        const QMetaObject::Connection gone =
            QObject::connect(&shell, &AppShell::memoryFreed, [&faded] { faded = true; });
        controller->lock();
        spinEventLoop(10'000, [&faded] { return faded; });
        QObject::disconnect(gone);
        spinEventLoop(600);
        Cycle cycle{.unlocked = unlocked, .locked = statusMiB("VmRSS")};
        if (cycles.size() > 1 && cycle.locked > lowestLocked + 2) {
            QThreadPool::globalInstance()->waitForDone();
            cycle.poolIdle = statusMiB("VmRSS");
            malloc_trim(0);
            cycle.trimmed = statusMiB("VmRSS");
        }
        if (cycles.size() > 0)
            lowestLocked = std::min(lowestLocked, cycle.locked);
        cycles.push_back(cycle);
    }
}
BENCHMARK(lockUnlockCycles)->Iterations(cycleCount)->Unit(benchmark::kMillisecond);

// The child's side of the peak figure: open the vault in `directory` in the shown window, then end.
int openShown(const QString &directory) {
    const std::unique_ptr<VaultController> controller = controllerOn(directory);
    AppShell shell(*controller);
    manageHeap(*controller, shell);
    shell.resize(1120, 720);
    shell.show();
    spinEventLoop(600);
    const bool opened = test::awaitTask(controller->unlock(realisticPassword()));
    spinEventLoop(AppShell::crossFadeMs + 1500);
    return opened ? 0 : 1;
}

void printPeaks() {
    QTemporaryDir directory;
    writeRealisticVault(directory.path(), hugeVault, realKdf());
    QFile file(directory.filePath(QStringLiteral("vault.tesk")));
    file.open(QIODevice::ReadOnly);
    const double payloadMiB =
        double(VaultEnvelope::fromJsonBytes(file.readAll()).sealed.cipherText.size()) / (1 << 20);
    std::vector<double> window;
    std::vector<double> terminal;
    for (int run = 0; run < 3; ++run) {
        const ChildRun shown = runChild(QCoreApplication::applicationFilePath(),
                                        {QStringLiteral("--open-shown"), directory.path()});
        const ChildRun listed = runChild(QStringLiteral(SEPAL_CLI_PROGRAM),
                                         {QStringLiteral("--data-dir"), directory.path(),
                                          QStringLiteral("ls"), QStringLiteral("--password-stdin")},
                                         {}, {}, 120'000, realisticPassword().toUtf8() + '\n');
        if (shown.exitCode != 0 || listed.exitCode != 0) {
            std::printf("  peak at 100k: not measured (a child failed)\n");
            for (const char *row :
                 {"peak at 100k, window / payload", "peak at 100k, sepal-cli ls / payload"})
                summaryNotMeasured(QLatin1String(row), QStringLiteral("a child failed"),
                                   QStringLiteral("<= 2.5x"));
            summaryNotMeasured(QStringLiteral("peak at 100k, sepal-cli ls / window"),
                               QStringLiteral("a child failed"), QStringLiteral("<= 1x"));
            return;
        }
        window.push_back(shown.peakMiB);
        terminal.push_back(listed.peakMiB);
    }
    std::printf("  payload of the 100k vault: %.1f MiB\n", payloadMiB);
    printFigure(QStringLiteral("peak, window opening 100k / payload"), median(window) / payloadMiB,
                "x", QStringLiteral("<= 2.5"));
    printFigure(QStringLiteral("peak, sepal-cli ls 100k / payload"), median(terminal) / payloadMiB,
                "x", QStringLiteral("<= 2.5"));
    printFigure(QStringLiteral("peak, sepal-cli ls / window"), median(terminal) / median(window),
                "x", QStringLiteral("<= 1"));
    std::printf("  (peaks: window %.1f MiB, sepal-cli %.1f MiB, medians of 3)\n", median(window),
                median(terminal));
    const auto peakRow = [payloadMiB](const char *row, double peak) {
        summaryRow(QLatin1String(row),
                   QStringLiteral("%1x (%2 / %3 MiB)")
                       .arg(peak / payloadMiB, 0, 'f', 2)
                       .arg(peak, 0, 'f', 0)
                       .arg(payloadMiB, 0, 'f', 1),
                   QStringLiteral("<= 2.5x"), peak / payloadMiB <= 2.5);
    };
    peakRow("peak at 100k, window / payload", median(window));
    peakRow("peak at 100k, sepal-cli ls / payload", median(terminal));
    summaryRow(QStringLiteral("peak at 100k, sepal-cli ls / window"),
               QStringLiteral("%1x").arg(median(terminal) / median(window), 0, 'f', 2),
               QStringLiteral("<= 1x"), median(terminal) <= median(window));
}

} // namespace

int main(int argc, char **argv) {
    // As the program does at its start, before any pool thread exists.
    limitHeapArenas();
    // The child runs on the parent's display.
    if (argc == 3 && QByteArray(argv[1]) == "--open-shown") {
        QApplication application(argc, argv);
        return openShown(QString::fromLocal8Bit(argv[2]));
    }
    const XServer server;
    platform = server.useForThisProcess() ? QStringLiteral("x11") : QStringLiteral("offscreen");
    runWidgetBenchmarks(argc, argv, [] {
        std::printf("\nmemory over %d lock-unlock cycles in the shown window (%s), 10,000 "
                    "entries, real key derivation (MiB):\n",
                    cycleCount, qPrintable(platform));
        std::printf("  before the first unlock: resident %.1f\n", before);
        for (size_t i = 0; i < cycles.size(); ++i) {
            std::printf("  cycle %2zu: resident after unlock %6.1f | after lock %6.1f", i + 1,
                        cycles[i].unlocked, cycles[i].locked);
            if (cycles[i].poolIdle > 0)
                std::printf(" (then with the pool idle %.1f, after a trim %.1f)",
                            cycles[i].poolIdle, cycles[i].trimmed);
            std::printf("\n");
        }
        if (cycles.size() > 2) {
            // From the second cycle: the first lock still frees what start-up left.
            double lowest = cycles[1].locked;
            double highest = lowest;
            for (size_t i = 1; i < cycles.size(); ++i) {
                lowest = std::min(lowest, cycles[i].locked);
                highest = std::max(highest, cycles[i].locked);
            }
            printFigure(
                QStringLiteral("resident after lock, spread over cycles 2-%1").arg(cycles.size()),
                highest - lowest, "MiB", QStringLiteral("<= 2 MiB"));
            printFigure(QStringLiteral("resident after lock, last minus second cycle"),
                        cycles.back().locked - cycles[1].locked, "MiB");
            summaryRow(QStringLiteral("resident after lock, spread over cycles 2-%1 (%2)")
                           .arg(cycles.size())
                           .arg(platform),
                       QStringLiteral("%1 MiB (%2-%3)")
                           .arg(highest - lowest, 0, 'f', 1)
                           .arg(lowest, 0, 'f', 1)
                           .arg(highest, 0, 'f', 1),
                       QStringLiteral("<= 2 MiB"), highest - lowest <= 2);
        } else {
            summaryNotMeasured(QStringLiteral("resident after lock, spread over 20 cycles"),
                               QStringLiteral("the cycles did not run"),
                               QStringLiteral("<= 2 MiB"));
        }
        if (qEnvironmentVariableIsEmpty("SEPAL_BENCH_CYCLES_ONLY"))
            printPeaks();
    });
    return 0;
}
