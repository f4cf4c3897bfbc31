// From process start to the first drawn frame: the real sepal program against a standalone minimal
// Qt Widgets program (its own small binary) that shows one empty window of the same size, all
// started fresh, in shuffled order with a pause before each, offscreen and, when Xvfb is installed,
// on an X server of the run's own. sepal also reports its first screen after the loading page (the
// unlock screen); that screen shows text, so it is also set against the minimal window with one
// label, which loads the fonts as well (target on X11: at most 1.2 times), and against that window
// loading every library that sepal links, which shows what the libraries alone cost.
#include "child_process.h"
#include "figures.h"
#include "realistic_vault.h"
#include "x_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>

using namespace sepal;
using namespace sepal::bench;

namespace {

Figures figures;
constexpr unsigned long pauseMs = 250;

const QByteArray firstFrame = QByteArrayLiteral("first frame");
const QByteArray firstScreen = QByteArrayLiteral("first screen");

// A home of the program's own: a vault, so that start-up ends on the unlock screen, and a private
// runtime directory for its single-instance socket, in memory where the machine allows, as a
// desktop session's is (/run/user/<uid>).
struct Home {
    QTemporaryDir directory;
    QTemporaryDir runtimeDirectory{QDir(QStringLiteral("/dev/shm")).exists()
                                       ? QStringLiteral("/dev/shm/sepal-bench-XXXXXX")
                                       : QDir::tempPath() + QStringLiteral("/sepal-bench-XXXXXX")};
    QStringList environment;
    Home() {
        const QString data = directory.filePath(QStringLiteral("data"));
        const QString runtime = runtimeDirectory.path();
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeRealisticVault(data + QStringLiteral("/Lumewright/sepal"), 10, tinyKdf());
        environment = {QStringLiteral("XDG_DATA_HOME=") + data,
                       QStringLiteral("XDG_RUNTIME_DIR=") + runtime,
                       QStringLiteral("QT_LOGGING_RULES=sepal.startup.info=true")};
    }
};

Home &home() {
    static Home instance;
    return instance;
}

// Each program starts after a pause, in an order shuffled anew for every round: one that starts
// right after another was killed would pay for that one's teardown.
void startUp(benchmark::State &state, const QString &platform, const QStringList &environment) {
    const QStringList variables = home().environment + environment;
    std::mt19937 shuffler(7);
    for (auto _ : state) {
        ChildRun minimal;
        ChildRun labelled;
        ChildRun linked;
        ChildRun sepal;
        std::vector<std::function<void()>> runs{
            [&] {
                minimal =
                    runChild(QStringLiteral(MINIMAL_WINDOW_PROGRAM), {}, variables, {firstFrame});
            },
            [&] {
                labelled = runChild(QStringLiteral(MINIMAL_WINDOW_PROGRAM),
                                    {QStringLiteral("--label")}, variables, {firstFrame});
            },
            [&] {
                linked = runChild(QStringLiteral(LINKED_WINDOW_PROGRAM),
                                  {QStringLiteral("--label")}, variables, {firstFrame});
            },
            [&] {
                sepal = runChild(QStringLiteral(SEPAL_PROGRAM), {}, variables,
                                 {firstFrame, firstScreen});
            },
        };
        std::shuffle(runs.begin(), runs.end(), shuffler);
        for (const auto &run : runs) {
            QThread::msleep(pauseMs);
            run();
        }
        if (minimal.markerMs[0] < 0 || labelled.markerMs[0] < 0 || linked.markerMs[0] < 0 ||
            sepal.markerMs[0] < 0 || sepal.markerMs[1] < 0) {
            state.SkipWithError("a program drew no frame");
            std::fputs(minimal.output.constData(), stderr);
            std::fputs(sepal.output.constData(), stderr);
            return;
        }
        // The CPU time runs to the kill, a moment after the frame.
        figures.add(QStringLiteral("%1: minimal Qt window, first frame").arg(platform),
                    {minimal.markerMs[0], minimal.time.cpuMs});
        figures.add(QStringLiteral("%1: minimal Qt window with a label, first frame").arg(platform),
                    {labelled.markerMs[0], labelled.time.cpuMs});
        figures.add(
            QStringLiteral("%1: the same with sepal's libraries, first frame").arg(platform),
            {linked.markerMs[0], linked.time.cpuMs});
        figures.add(QStringLiteral("%1: sepal, first frame").arg(platform),
                    {sepal.markerMs[0], sepal.time.cpuMs});
        figures.add(QStringLiteral("%1: sepal, unlock screen drawn").arg(platform),
                    {sepal.markerMs[1], sepal.time.cpuMs});
        state.SetIterationTime(sepal.markerMs[0] / 1e3);
    }
}

void printPlatform(const QString &platform) {
    const QString minimal = QStringLiteral("%1: minimal Qt window, first frame").arg(platform);
    const QString labelled =
        QStringLiteral("%1: minimal Qt window with a label, first frame").arg(platform);
    const QString linked =
        QStringLiteral("%1: the same with sepal's libraries, first frame").arg(platform);
    const QString frame = QStringLiteral("%1: sepal, first frame").arg(platform);
    const QString screen = QStringLiteral("%1: sepal, unlock screen drawn").arg(platform);
    if (!figures.has(minimal))
        return;
    figures.print(minimal);
    figures.print(labelled);
    figures.print(linked);
    figures.print(frame);
    figures.print(screen);
    printFigure(QStringLiteral("%1: sepal first frame / minimal").arg(platform),
                figures.wallMs(frame) / figures.wallMs(minimal), "x", QStringLiteral("<= 1.5"));
    printFigure(QStringLiteral("%1: sepal unlock screen / minimal").arg(platform),
                figures.wallMs(screen) / figures.wallMs(minimal), "x", QStringLiteral("<= 1.5"));
    const double ratio = figures.wallMs(screen) / figures.wallMs(labelled);
    printFigure(
        QStringLiteral("%1: sepal unlock screen / minimal with a label").arg(platform), ratio, "x",
        platform == QLatin1String("x11") ? QStringLiteral("<= 1.2") : QStringLiteral("<= 1.5"));
    // What loading sepal's libraries alone costs: a floor of the ratio for the program as linked.
    const double linkedRatio = figures.wallMs(linked) / figures.wallMs(labelled);
    printFigure(QStringLiteral("%1: the same with sepal's libraries / with a label").arg(platform),
                linkedRatio, "x");
    if (platform == QLatin1String("x11"))
        summaryRow(QStringLiteral("start-up on X11 / one-label window (shuffled, paused, %1 runs)")
                       .arg(figures.runs(screen)),
                   QStringLiteral("%1x (%2 / %3 ms; its libraries alone %4x)")
                       .arg(ratio, 0, 'f', 2)
                       .arg(figures.wallMs(screen), 0, 'f', 1)
                       .arg(figures.wallMs(labelled), 0, 'f', 1)
                       .arg(linkedRatio, 0, 'f', 2),
                   QStringLiteral("<= 1.2x"), ratio <= 1.2);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("startup/offscreen",
                                 [](benchmark::State &state) {
                                     startUp(state, QStringLiteral("offscreen"),
                                             {QStringLiteral("QT_QPA_PLATFORM=offscreen")});
                                 })
        ->Iterations(10)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    const XServer server;
    if (!server.display().isEmpty()) {
        benchmark::RegisterBenchmark("startup/x11",
                                     [&server](benchmark::State &state) {
                                         startUp(state, QStringLiteral("x11"),
                                                 {QStringLiteral("QT_QPA_PLATFORM=xcb"),
                                                  QStringLiteral("DISPLAY=") + server.display()});
                                     })
            ->Iterations(20)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf(
        "\nstart-up, fresh processes, to the first frame (medians; CPU runs to the kill):\n");
    printPlatform(QStringLiteral("offscreen"));
    printPlatform(QStringLiteral("x11"));
    if (!figures.has(QStringLiteral("x11: sepal, unlock screen drawn"))) {
        std::printf("  x11: not measured (no Xvfb, or a program drew no frame)\n");
        summaryNotMeasured(QStringLiteral("start-up on X11 / one-label window"),
                           QStringLiteral("no Xvfb, or a program drew no frame"),
                           QStringLiteral("<= 1.2x"));
    }
    return 0;
}
