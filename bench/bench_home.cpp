// The home screen with 10,000 entries: one search keystroke (filter, list update and repaint of the
// window) and the rebuild after a change, each against one frame (16 ms).
#include "temp_vault_dir.h"

#include "core/vault_controller.h"
#include "ui/controls/app_text_field.h"
#include "ui/screens/entry_list.h"
#include "ui/screens/home_screen.h"
#include "ui/shell/app_shell.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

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

// One open vault of 10,000 logins on a shown shell, shared by the benchmarks.
struct BigVault {
    test::TempVaultDir dir;
    std::unique_ptr<VaultController> controller;
    std::unique_ptr<AppShell> shell;

    BigVault() {
        VaultControllerOptions options;
        options.store = VaultStore([path = dir.path()] { return path; });
        options.kdfFactory = quickKdf;
        controller = std::make_unique<VaultController>(std::move(options));
        QCoro::waitFor(controller->init());
        QCoro::waitFor(controller->create(password));
        QList<Entry> entries;
        const DateTime now = controller->now();
        for (int i = 0; i < vaultSize; ++i) {
            Entry entry = Entry::create(
                QStringLiteral("Situs %1").arg(i), QStringLiteral("pengguna%1@mail.example").arg(i),
                QStringLiteral("Rahasia-%1-Kuat!x").arg(i * 7919),
                QStringLiteral("https://situs%1.example/login").arg(i), {}, now);
            entry.favorite = i % 9 == 0;
            entries.append(entry);
        }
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

// Types one more character into the search, or erases the last one, and repaints the window.
void keystroke(BigVault &vault, bool erase, benchmark::State &state) {
    AppTextField *search = vault.home()->listPane()->searchField();
    QElapsedTimer timer;
    timer.start();
    if (erase)
        QTest::keyClick(search->editor(), Qt::Key_Backspace);
    else
        QTest::keyClicks(search->editor(), QStringLiteral("9"));
    vault.shell->repaint();
    state.SetIterationTime(timer.nsecsElapsed() / 1e9);
}

void BM_SearchKeystroke(benchmark::State &state) {
    BigVault &vault = bigVault();
    const bool erase = state.range(0) == 1;
    AppTextField *search = vault.home()->listPane()->searchField();
    search->setText(QStringLiteral("situs 9"));
    QTest::qWait(50);
    qint64 worst = 0;
    for (auto _ : state) {
        // "situs 9" → "situs 99" narrows; erasing widens back to "situs 9" (a full pass).
        if (erase) {
            search->setText(QStringLiteral("situs 99"));
            vault.shell->repaint();
        }
        QElapsedTimer timer;
        timer.start();
        keystroke(vault, erase, state);
        worst = qMax(worst, timer.nsecsElapsed());
        if (!erase) {
            search->setText(QStringLiteral("situs 9"));
            vault.shell->repaint();
        }
    }
    state.counters["worst_ms"] = worst / 1e6;
    std::printf("search keystroke (%s) with %d entries: worst %.2f ms\n",
                erase ? "erase, full pass" : "type, narrowing", vaultSize, worst / 1e6);
    search->clear();
}
BENCHMARK(BM_SearchKeystroke)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

// A favourite toggled: the time from the controller's notification to the repainted window.
void BM_RebuildAfterChange(benchmark::State &state) {
    BigVault &vault = bigVault();
    VaultController &controller = *vault.controller;
    QElapsedTimer sinceNotified;
    qint64 rebuilt = 0;
    // Connected after the shell and the screen: it runs once they have rebuilt.
    const auto after = QObject::connect(&controller, &VaultController::changed,
                                        [&] { rebuilt = sinceNotified.nsecsElapsed(); });
    qint64 worst = 0;
    qint64 wholeWorst = 0;
    int i = 0;
    for (auto _ : state) {
        const QString id = controller.entries()[(i++ * 37) % vaultSize].id;
        QElapsedTimer whole;
        whole.start();
        sinceNotified.start();
        // The controller's own work (copy, sort, sealing the save) is part of this call; the
        // screen's part is measured from its notification.
        auto toggled = controller.toggleFavorite(id);
        const qint64 wholeCall = whole.nsecsElapsed();
        QElapsedTimer paint;
        paint.start();
        vault.shell->repaint();
        const qint64 screen = rebuilt + paint.nsecsElapsed();
        state.SetIterationTime(screen / 1e9);
        worst = qMax(worst, screen);
        wholeWorst = qMax(wholeWorst, wholeCall + paint.nsecsElapsed());
        QCoro::waitFor(std::move(toggled));
    }
    QObject::disconnect(after);
    state.counters["worst_ms"] = worst / 1e6;
    state.counters["with_controller_worst_ms"] = wholeWorst / 1e6;
    std::printf("rebuild after a change with %d entries: screen worst %.2f ms; with the "
                "controller's own work %.2f ms\n",
                vaultSize, worst / 1e6, wholeWorst / 1e6);
}
BENCHMARK(BM_RebuildAfterChange)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    bigVaultHolder().reset();
    benchmark::Shutdown();
    return 0;
}
