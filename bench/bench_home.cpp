// The home screen with 10,000 entries: one search keystroke (filter, list update and repaint of the
// window) and the rebuild after a change, each against one frame (16 ms).
#include "realistic_vault.h"
#include "temp_vault_dir.h"
#include "widget_benchmarks.h"

#include "core/vault_controller.h"
#include "ui/controls/app_text_field.h"
#include "ui/screens/entry_list.h"
#include "ui/screens/home_screen.h"
#include "ui/shell/app_shell.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <optional>

using namespace sepal;

namespace {

const QString password = QStringLiteral("Kebun-Teh-Pagi-27-Hujan");
constexpr int vaultSize = 10'000;

KdfParams quickKdf() {
    KdfParams params = KdfParams::generate();
    params.memoryKiB = 8;
    params.iterations = 1;
    return params;
}

// The UI thread's own time (not the time others on a busy machine took from it) and the wall time.
struct Clocks {
    qint64 cpu = threadCpuNs();
    QElapsedTimer wall;
    Clocks() { wall.start(); }
    static qint64 threadCpuNs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }
    qint64 cpuNs() const { return threadCpuNs() - cpu; }
};

// One open vault of 10,000 logins on a shown shell, shared by the benchmarks.
struct BigVault {
    test::TempVaultDir dir;
    std::unique_ptr<VaultController> controller;
    std::unique_ptr<AppShell> shell;
    std::optional<Clocks> notified;

    BigVault() {
        VaultControllerOptions options;
        options.store = VaultStore([path = dir.path()] { return path; });
        options.kdfFactory = quickKdf;
        controller = std::make_unique<VaultController>(std::move(options));
        // Connected before any screen: the clocks of a rebuild start at the notification.
        QObject::connect(controller.get(), &VaultController::changed,
                         [this] { notified.emplace(); });
        QCoro::waitFor(controller->init());
        QCoro::waitFor(controller->create(password));
        const QList<Entry> entries = bench::realisticEntries(vaultSize);
        shell = std::make_unique<AppShell>(*controller);
        HomeOptions homeOptions;
        homeOptions.checkUpdate = []() -> QCoro::Task<std::optional<AppUpdate>> {
            co_return std::nullopt;
        };
        shell->setHomeOptions(homeOptions);
        shell->resize(1120, 720);
        shell->show();
        QCoro::waitFor(controller->addAll(entries));
        QTest::qWait(300);
    }

    HomeScreen *home() const { return qobject_cast<HomeScreen *>(shell->currentScreen()); }
};

// Made on first use and dropped before the application object goes.
std::unique_ptr<BigVault> &bigVaultHolder() {
    static std::unique_ptr<BigVault> vault;
    return vault;
}

BigVault &bigVault() {
    if (!bigVaultHolder())
        bigVaultHolder() = std::make_unique<BigVault>();
    return *bigVaultHolder();
}

// Samples in milliseconds, told as median and worst.
struct Figures {
    QList<double> cpu;
    QList<double> wall;
    void add(qint64 cpuNs, qint64 wallNs) {
        cpu.append(cpuNs / 1e6);
        wall.append(wallNs / 1e6);
    }
    static double median(QList<double> values) {
        std::sort(values.begin(), values.end());
        return values.isEmpty() ? 0 : values[values.size() / 2];
    }
    static double worst(const QList<double> &values) {
        return values.isEmpty() ? 0 : *std::max_element(values.cbegin(), values.cend());
    }
    void report(benchmark::State &state, const char *what) const {
        state.counters["cpu_median_ms"] = median(cpu);
        state.counters["cpu_worst_ms"] = worst(cpu);
        state.counters["wall_median_ms"] = median(wall);
        state.counters["wall_worst_ms"] = worst(wall);
        std::printf("%s with %d entries: UI thread %.2f ms median, %.2f ms worst; wall %.2f ms "
                    "median, %.2f ms worst (frame: 16 ms)\n",
                    what, vaultSize, median(cpu), worst(cpu), median(wall), worst(wall));
    }
};

void BM_SearchKeystroke(benchmark::State &state) {
    BigVault &vault = bigVault();
    const bool erase = state.range(0) == 1;
    AppTextField *search = vault.home()->listPane()->searchField();
    search->setText(QStringLiteral("situs 9"));
    QTest::qWait(50);
    Figures figures;
    for (auto _ : state) {
        // "situs 9" → "situs 99" narrows; erasing widens back to "situs 9" (a full pass).
        if (erase) {
            search->setText(QStringLiteral("situs 99"));
            vault.shell->repaint();
        }
        const Clocks clocks;
        if (erase)
            QTest::keyClick(search->editor(), Qt::Key_Backspace);
        else
            QTest::keyClicks(search->editor(), QStringLiteral("9"));
        vault.shell->repaint();
        figures.add(clocks.cpuNs(), clocks.wall.nsecsElapsed());
        state.SetIterationTime(clocks.cpuNs() / 1e9);
        if (!erase) {
            search->setText(QStringLiteral("situs 9"));
            vault.shell->repaint();
        }
    }
    figures.report(state, erase ? "search keystroke (erase: a full pass)"
                                : "search keystroke (type: narrowing)");
    search->clear();
}
BENCHMARK(BM_SearchKeystroke)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

// A favourite toggled: from the controller's notification to the repainted window.
void BM_RebuildAfterChange(benchmark::State &state) {
    BigVault &vault = bigVault();
    VaultController &controller = *vault.controller;
    qint64 rebuiltCpu = 0;
    qint64 rebuiltWall = 0;
    // Connected after the screen: it runs once the screen has rebuilt.
    const auto after = QObject::connect(&controller, &VaultController::changed, [&] {
        rebuiltCpu = vault.notified->cpuNs();
        rebuiltWall = vault.notified->wall.nsecsElapsed();
    });
    Figures figures;
    Figures controllerFigures;
    int i = 0;
    for (auto _ : state) {
        const QString id = controller.entries()[(i++ * 37) % vaultSize].id;
        rebuiltCpu = rebuiltWall = 0;
        // The controller's own work (copy, sort, sealing the save) is part of this call.
        const Clocks whole;
        auto toggled = controller.toggleFavorite(id);
        const qint64 callCpu = whole.cpuNs();
        const qint64 callWall = whole.wall.nsecsElapsed();
        const Clocks paint;
        vault.shell->repaint();
        const qint64 cpu = rebuiltCpu + paint.cpuNs();
        figures.add(cpu, rebuiltWall + paint.wall.nsecsElapsed());
        controllerFigures.add(callCpu - rebuiltCpu, callWall - rebuiltWall);
        state.SetIterationTime(cpu / 1e9);
        QCoro::waitFor(std::move(toggled));
    }
    QObject::disconnect(after);
    figures.report(state, "rebuild after a change");
    std::printf("  (the controller's own work in that change: UI thread %.2f ms median, %.2f ms "
                "worst)\n",
                Figures::median(controllerFigures.cpu), Figures::worst(controllerFigures.cpu));
}
BENCHMARK(BM_RebuildAfterChange)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    bench::runWidgetBenchmarks(argc, argv, [] { bigVaultHolder().reset(); });
    return 0;
}
