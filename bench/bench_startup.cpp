// From process start to the first drawn frame: the real sepal program against a standalone minimal
// Qt Widgets program (its own small binary) that shows one empty window of the same size, all
// started fresh, turn about, offscreen and, when Xvfb is installed, on an X server (target: at
// most 1.5 times). sepal also reports its first screen after the loading page (the unlock screen);
// that screen shows text, so it is also set against the minimal window with one label, which
// loads the fonts as well.
#include "child_process.h"
#include "figures.h"
#include "realistic_vault.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace sepal;
using namespace sepal::bench;

namespace {

Figures figures;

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

// An X server of this run's own on a free display.
class XServer {
public:
    XServer() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        for (int display = 90; display < 140; ++display) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)))
                continue;
            _server.start(xvfb, {QStringLiteral(":%1").arg(display), QStringLiteral("-screen"),
                                 QStringLiteral("0"), QStringLiteral("1280x800x24"),
                                 QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            _server.waitForStarted();
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(display);
            for (int wait = 0; wait < 100 && _server.state() == QProcess::Running; ++wait) {
                if (QFile::exists(socket)) {
                    _display = QStringLiteral(":%1").arg(display);
                    return;
                }
                QThread::msleep(50);
            }
            _server.kill();
            _server.waitForFinished();
        }
    }
    ~XServer() {
        _server.terminate();
        _server.waitForFinished();
    }
    QString display() const { return _display; }

private:
    QProcess _server;
    QString _display;
};

Home &home() {
    static Home instance;
    return instance;
}

void startUp(benchmark::State &state, const QString &platform, const QStringList &environment) {
    QStringList variables = home().environment + environment;
    for (auto _ : state) {
        const ChildRun minimal =
            runChild(QStringLiteral(MINIMAL_WINDOW_PROGRAM), {}, variables, {firstFrame});
        const ChildRun labelled = runChild(QStringLiteral(MINIMAL_WINDOW_PROGRAM),
                                           {QStringLiteral("--label")}, variables, {firstFrame});
        const ChildRun sepal =
            runChild(QStringLiteral(SEPAL_PROGRAM), {}, variables, {firstFrame, firstScreen});
        if (minimal.markerMs[0] < 0 || labelled.markerMs[0] < 0 || sepal.markerMs[0] < 0 ||
            sepal.markerMs[1] < 0) {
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
    const QString frame = QStringLiteral("%1: sepal, first frame").arg(platform);
    const QString screen = QStringLiteral("%1: sepal, unlock screen drawn").arg(platform);
    if (!figures.has(minimal))
        return;
    figures.print(minimal);
    figures.print(labelled);
    figures.print(frame);
    figures.print(screen);
    printFigure(QStringLiteral("%1: sepal first frame / minimal").arg(platform),
                figures.wallMs(frame) / figures.wallMs(minimal), "x", QStringLiteral("<= 1.5"));
    printFigure(QStringLiteral("%1: sepal unlock screen / minimal").arg(platform),
                figures.wallMs(screen) / figures.wallMs(minimal), "x", QStringLiteral("<= 1.5"));
    printFigure(QStringLiteral("%1: sepal unlock screen / minimal with a label").arg(platform),
                figures.wallMs(screen) / figures.wallMs(labelled), "x", QStringLiteral("<= 1.5"));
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
            ->Iterations(10)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf(
        "\nstart-up, fresh processes, to the first frame (medians; CPU runs to the kill):\n");
    printPlatform(QStringLiteral("offscreen"));
    printPlatform(QStringLiteral("x11"));
    if (server.display().isEmpty())
        std::printf("  x11: not measured (Xvfb is not installed)\n");
    return 0;
}
