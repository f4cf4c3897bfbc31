// The UI thread of the program with a realistic 10,000-entry vault and the key derivation of a new
// vault: the longest time its event loop is held up during the first unlock typed on the unlock
// screen, during later unlocks and during each save of a change (target: one frame, 16 ms). Each
// unlock is measured until the home screen has faded in; the same controller is then measured with
// no screens, which tells the vault work from the screens' own.
#include "await_task.h"
#include "figures.h"
#include "realistic_vault.h"
#include "stall_meter.h"
#include "widget_benchmarks.h"

#include "core/vault_controller.h"
#include "ui/controls/app_text_field.h"
#include "ui/screens/unlock_screen.h"
#include "ui/shell/app_shell.h"

#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace sepal;
using namespace sepal::bench;

namespace {

Figures figures;

// The shown program on a locked vault.
struct Program {
    QTemporaryDir directory;
    std::unique_ptr<VaultController> controller;
    std::unique_ptr<AppShell> shell;
    bool unlockedBefore = false;

    Program() {
        writeRealisticVault(directory.path(), mediumVault, realKdf());
        controller = std::make_unique<VaultController>(VaultControllerOptions{
            .store = VaultStore([path = directory.path()] { return path; }),
            .clearClipboard = [] {},
        });
        test::awaitTask(controller->init());
        showShell();
    }

    void showShell() {
        shell = std::make_unique<AppShell>(*controller);
        shell->resize(1120, 720);
        shell->show();
        spinEventLoop(300);
    }

    // Locked, with the unlock screen settled; measured from Return in its field until the home
    // screen has faded in. Gives that time in seconds.
    double unlockOnScreen(StallMeter *meter = nullptr) {
        if (!shell)
            showShell();
        if (controller->status() == VaultStatus::unlocked)
            controller->lock();
        spinEventLoop(300);
        auto *screen = qobject_cast<UnlockScreen *>(shell->currentScreen());
        screen->field()->setText(realisticPassword());
        const Stopwatch watch;
        if (meter)
            meter->start();
        QTest::keyClick(screen->field()->editor(), Qt::Key_Return);
        spinEventLoop(60'000, [this] { return shell->currentKey() == QStringLiteral("home"); });
        spinEventLoop(AppShell::crossFadeMs + 20);
        if (meter)
            meter->stop();
        unlockedBefore = true;
        return watch.elapsed().wallMs / 1e3;
    }

    // What every benchmark but the first unlock starts from: a process that has unlocked once.
    void unlockedOnce() {
        if (!unlockedBefore)
            unlockOnScreen();
    }
};

// Ends before the application object, which its widgets need.
std::unique_ptr<Program> running;

Program &program() {
    if (!running)
        running = std::make_unique<Program>();
    return *running;
}

void record(const QString &name, const StallMeter &meter) {
    figures.add(name, {meter.longestWallMs(), meter.longestCpuMs()});
}

void unlockOnScreen(benchmark::State &state, const QString &name) {
    Program &shown = program();
    for (auto _ : state) {
        StallMeter meter;
        const double seconds = shown.unlockOnScreen(&meter);
        record(name, meter);
        state.SetIterationTime(seconds);
    }
}

void firstUnlock(benchmark::State &state) {
    unlockOnScreen(state, QStringLiteral("first unlock"));
}
BENCHMARK(firstUnlock)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void laterUnlocks(benchmark::State &state) {
    program().unlockedOnce();
    unlockOnScreen(state, QStringLiteral("later unlocks"));
}
BENCHMARK(laterUnlocks)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);

// A favourite mark toggled, as the list's star does: the change is shown, then saved.
void eachSave(benchmark::State &state) {
    Program &shown = program();
    shown.unlockedOnce();
    if (shown.controller->status() != VaultStatus::unlocked)
        shown.unlockOnScreen();
    int next = 0;
    for (auto _ : state) {
        const QString id = shown.controller->entries().at((next++ * 997) % mediumVault).id;
        StallMeter meter;
        const Stopwatch watch;
        meter.start();
        test::awaitTask(shown.controller->toggleFavorite(id));
        meter.stop();
        record(QStringLiteral("each save"), meter);
        state.SetIterationTime(watch.elapsed().wallMs / 1e3);
        spinEventLoop(50);
    }
}
BENCHMARK(eachSave)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same controller with no screen listening: what the vault work alone holds up, without the
// screens' rebuild after each change.
void withoutScreens(benchmark::State &state) {
    Program &shown = program();
    shown.unlockedOnce();
    shown.shell.reset();
    int next = 0;
    for (auto _ : state) {
        shown.controller->lock();
        StallMeter unlocking;
        const Stopwatch watch;
        unlocking.start();
        test::awaitTask(shown.controller->unlock(realisticPassword()));
        unlocking.stop();
        record(QStringLiteral("later unlocks, no screens"), unlocking);
        const QString id = shown.controller->entries().at((next++ * 997) % mediumVault).id;
        StallMeter saving;
        saving.start();
        test::awaitTask(shown.controller->toggleFavorite(id));
        saving.stop();
        record(QStringLiteral("each save, no screens"), saving);
        state.SetIterationTime(watch.elapsed().wallMs / 1e3);
    }
}
BENCHMARK(withoutScreens)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    runWidgetBenchmarks(argc, argv, [] { running.reset(); });

    std::printf(
        "\nlongest UI-thread stall, 10,000 entries, real key derivation\n"
        "(\"wall\": longest gap of the event loop; \"CPU\": the UI thread's own time in it):\n");
    figures.print(QStringLiteral("first unlock"), QStringLiteral("<= 16 ms"));
    figures.print(QStringLiteral("later unlocks"), QStringLiteral("<= 16 ms"));
    figures.print(QStringLiteral("each save"), QStringLiteral("<= 16 ms"));
    std::printf("the same without screens listening (the vault work alone):\n");
    figures.print(QStringLiteral("later unlocks, no screens"), QStringLiteral("<= 16 ms"));
    figures.print(QStringLiteral("each save, no screens"), QStringLiteral("<= 16 ms"));
    return 0;
}
