// The UI thread of the real program in a real window: the shell shown on an X server of its own
// (Xvfb; offscreen when it is missing), with realistic vaults of 10,000 and 100,000 entries and the
// key derivation of a new vault. The event loop is pinged every millisecond; the longest gap while
// the user unlocks, types into the search field, saves an edit, imports and locks is that action's
// stall (target: one frame, 16 ms). An edit's CPU time, with the work that follows it on workers
// (judging, search texts), is set against a save of an unchanged list.
#include "await_task.h"
#include "figures.h"
#include "realistic_vault.h"
#include "stall_meter.h"
#include "widget_benchmarks.h"
#include "x_server.h"

#include "app/application.h"
#include "core/heap.h"
#include "core/vault_controller.h"
#include "ui/controls/app_text_field.h"
#include "ui/screens/entry_list.h"
#include "ui/screens/home_screen.h"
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
QString platform;

constexpr int hugeVault = 100'000;

QString sizeName(int size) {
    return size == hugeVault ? QStringLiteral("100k") : QStringLiteral("10k");
}

// The shown program on a locked vault of `size` entries.
struct Program {
    int size;
    QTemporaryDir directory;
    std::unique_ptr<VaultController> controller;
    std::unique_ptr<AppShell> shell;
    int edits = 0;

    explicit Program(int entries) : size(entries) {
        writeRealisticVault(directory.path(), size, realKdf());
        controller = std::make_unique<VaultController>(VaultControllerOptions{
            .store = VaultStore([path = directory.path()] { return path; }),
            .clearClipboard = [] {},
        });
        test::awaitTask(controller->init());
        shell = std::make_unique<AppShell>(*controller);
        // The program's own heap settings, which change what a lock and an unlock cost.
        manageHeap(*controller, *shell);
        shell->resize(1120, 720);
        shell->show();
        spinEventLoop(600);
    }

    QString name(const char *action) const {
        return QStringLiteral("%1 %2: %3").arg(platform, sizeName(size), QLatin1String(action));
    }

    // The longest stall while `act` runs and until `done` holds, then `settle` ms more.
    void measure(const char *action, const std::function<void()> &act,
                 const std::function<bool()> &done, int settle) {
        StallMeter meter;
        meter.start();
        act();
        spinEventLoop(120'000, done);
        spinEventLoop(settle);
        meter.stop();
        figures.add(name(action), {meter.longestWallMs(), meter.longestCpuMs()});
    }

    HomeScreen *home() const { return qobject_cast<HomeScreen *>(shell->currentScreen()); }

    void unlock() {
        auto *screen = qobject_cast<UnlockScreen *>(shell->currentScreen());
        screen->field()->setText(realisticPassword());
        measure(
            "unlock", [screen] { QTest::keyClick(screen->field()->editor(), Qt::Key_Return); },
            [this] { return shell->currentKey() == QStringLiteral("home"); },
            AppShell::crossFadeMs + 50);
    }

    // A key typed into the search field, until its result is drawn.
    void type(const char *action, Qt::Key key) {
        QWidget *field = home()->listPane()->searchField()->editor();
        measure(
            action, [field, key] { QTest::keyClick(field, key, Qt::NoModifier); },
            [] { return true; }, 50);
    }

    void search() {
        home()->focusSearch();
        type("search, first keystroke", Qt::Key_M);
        type("search, later keystroke", Qt::Key_A);
        type("search, later keystroke", Qt::Key_I);
        for (int i = 0; i < 3; ++i)
            type("search, later keystroke", Qt::Key_Backspace);
    }

    // A password changed, as the editor's save does; the CPU time runs until the report and the
    // search texts of the new list are made.
    void editSave() {
        const Entry entry = controller->entries().at((++edits * 997) % size);
        const Entry changed = entry.edit({.password = QStringLiteral("Ganti-%1-x7#Lq9").arg(edits)},
                                         controller->now());
        const Stopwatch watch;
        measure(
            "edit-save", [&] { test::awaitTask(controller->upsert(changed)); },
            [this] { return controller->judgedHealth().has_value(); }, 300);
        figures.add(name("edit, CPU with its follow-up work"), watch.elapsed());
        const Stopwatch save;
        test::awaitTask(controller->setCheckUpdates(!controller->settings().checkUpdates));
        spinEventLoop(300);
        figures.add(name("save of an unchanged list, CPU"), save.elapsed());
    }

    void import() {
        QList<Entry> added = realisticEntries(200, quint32(edits + 7));
        measure(
            "import of 200", [&] { test::awaitTask(controller->addAll(std::move(added))); },
            [this] { return controller->judgedHealth().has_value(); }, 100);
    }

    // As the sidebar's lock item does.
    void lock() {
        measure(
            "lock", [this] { controller->lock(); },
            [this] { return shell->currentKey() == QStringLiteral("locked"); },
            AppShell::crossFadeMs + 400);
    }

    void cycle() {
        unlock();
        spinEventLoop(300);
        search();
        for (int i = 0; i < 3; ++i)
            editSave();
        import();
        lock();
        spinEventLoop(300);
    }
};

void cycles(benchmark::State &state, int size) {
    Program program(size);
    for (auto _ : state) {
        const Stopwatch watch;
        program.cycle();
        state.SetIterationTime(watch.elapsed().wallMs / 1e3);
    }
}

// A stall is what the user waits for: its wall time, with the UI thread's own CPU beside it.
void summarizeStall(const QString &name, const QString &row) {
    if (!figures.has(name)) {
        summaryNotMeasured(row, QStringLiteral("the cycle did not run"),
                           QStringLiteral("<= 16 ms"));
        return;
    }
    summaryRow(row,
               QStringLiteral("%1 ms (UI CPU %2)")
                   .arg(figures.wallMs(name), 0, 'f', 1)
                   .arg(figures.cpuMs(name), 0, 'f', 1),
               QStringLiteral("<= 16 ms"), figures.wallMs(name) <= 16);
}

void print(int size) {
    const QString prefix = QStringLiteral("%1 %2: ").arg(platform, sizeName(size));
    for (const char *action : {"unlock", "search, first keystroke", "search, later keystroke",
                               "edit-save", "import of 200", "lock"}) {
        figures.print(prefix + QLatin1String(action), QStringLiteral("<= 16 ms"));
        summarizeStall(prefix + QLatin1String(action),
                       QStringLiteral("UI-thread stall %1, %2 (%3)")
                           .arg(sizeName(size), QLatin1String(action), platform));
    }
    const QString edit = prefix + QStringLiteral("edit, CPU with its follow-up work");
    const QString save = prefix + QStringLiteral("save of an unchanged list, CPU");
    figures.print(edit);
    figures.print(save);
    if (figures.cpuMs(save) > 0) {
        const double ratio = figures.cpuMs(edit) / figures.cpuMs(save);
        printFigure(prefix + QStringLiteral("edit CPU / save CPU"), ratio, "x",
                    QStringLiteral("about 1"));
        if (size == hugeVault)
            summaryRow(QStringLiteral("edit CPU / save CPU, 100k"),
                       QStringLiteral("%1x (%2 / %3 ms)")
                           .arg(ratio, 0, 'f', 2)
                           .arg(figures.cpuMs(edit), 0, 'f', 0)
                           .arg(figures.cpuMs(save), 0, 'f', 0),
                       QStringLiteral("about 1 (<= 1.25x)"), ratio <= 1.25);
    } else if (size == hugeVault) {
        summaryNotMeasured(QStringLiteral("edit CPU / save CPU, 100k"),
                           QStringLiteral("the cycle did not run"),
                           QStringLiteral("about 1 (<= 1.25x)"));
    }
}

} // namespace

int main(int argc, char **argv) {
    // As the program does at its start, before any pool thread exists.
    limitHeapArenas();
    const XServer server;
    platform = server.useForThisProcess() ? QStringLiteral("x11") : QStringLiteral("offscreen");
    benchmark::RegisterBenchmark("cycles/10k", [](benchmark::State &s) { cycles(s, mediumVault); })
        ->Iterations(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("cycles/100k", [](benchmark::State &s) { cycles(s, hugeVault); })
        ->Iterations(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    runWidgetBenchmarks(argc, argv);

    std::printf(
        "\nlongest UI-thread stall in the shown window (%s), real key derivation\n"
        "(\"wall\": longest gap of the event loop; \"CPU\": the UI thread's own time in it):\n",
        qPrintable(platform));
    print(mediumVault);
    print(hugeVault);
    return 0;
}
