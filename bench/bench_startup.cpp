// From process start to the first drawn frame of the unlock screen, against a minimal Qt Widgets
// program that shows one empty window, measured side by side (target: at most 1.5 times).
#include "temp_vault_dir.h"

#include "linux/linux_host.h"
#include "main.h"
#include "main_window.h"
#include "ui/screens/setup_screen.h"
#include "ui/screens/unlock_screen.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QProcess>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace sepal;

namespace {

qint64 monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Prints the time of the first paint of a widget that `matches`, then ends the process.
class FirstFrame : public QObject {
public:
    explicit FirstFrame(std::function<bool(QObject *)> matches) : _matches(std::move(matches)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && _matches(watched)) {
            std::printf("%lld\n", static_cast<long long>(monotonicNs()));
            std::fflush(stdout);
            std::_Exit(0);
        }
        return false;
    }

private:
    std::function<bool(QObject *)> _matches;
};

int minimalChild(int argc, char **argv) {
    QApplication application(argc, argv);
    QWidget window;
    FirstFrame frame([&](QObject *o) { return o == &window; });
    window.setGeometry(10, 10, 1120, 720);
    window.show();
    return QApplication::exec();
}

int sepalChild(int argc, char **argv, const QString &directory) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Lumewright"));
    QApplication::setApplicationName(QStringLiteral("sepal"));
    // The screen's own background is filled without a paint event; its controls get one.
    FirstFrame frame([](QObject *o) {
        for (QObject *at = o; at; at = at->parent())
            if (qobject_cast<UnlockScreen *>(at))
                return true;
        return false;
    });
    // As the program's own main() does.
    MainWindow window;
    const auto systemHost = LinuxHost::create();
    VaultControllerOptions options;
    options.store = VaultStore([directory] { return directory; });
    App app(&window, std::move(options));
    window.showAfterFirstFrame();
    return QApplication::exec();
}

double runChild(const QStringList &arguments) {
    QProcess child;
    const qint64 started = monotonicNs();
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(30'000);
    const qint64 frame = child.readAllStandardOutput().trimmed().toLongLong();
    return (frame - started) / 1e6;
}

QString vaultDirectory;
std::vector<double> minimalMs;
std::vector<double> sepalMs;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Turns alternate, so that load on the machine falls on both alike.
void BM_StartupSideBySide(benchmark::State &state) {
    for (auto _ : state) {
        const double minimal = runChild({QStringLiteral("--child=minimal")});
        const double sepal = runChild({QStringLiteral("--child=sepal"), vaultDirectory});
        minimalMs.push_back(minimal);
        sepalMs.push_back(sepal);
        state.SetIterationTime(sepal / 1000);
    }
    state.counters["minimal_ms"] = median(minimalMs);
    state.counters["sepal_ms"] = median(sepalMs);
    state.counters["ratio"] = median(sepalMs) / median(minimalMs);
}
BENCHMARK(BM_StartupSideBySide)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && qstrcmp(argv[1], "--child=minimal") == 0)
        return minimalChild(argc, argv);
    if (argc > 2 && qstrcmp(argv[1], "--child=sepal") == 0)
        return sepalChild(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication application(argc, argv);
    test::TempVaultDir dir;
    vaultDirectory = dir.path();
    {
        VaultControllerOptions options;
        options.store = VaultStore([path = dir.path()] { return path; });
        VaultController controller(std::move(options));
        QCoro::waitFor(controller.init());
        QCoro::waitFor(controller.create(QStringLiteral("Kebun-Teh-Pagi-27-Hujan")));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("start-up to first frame: minimal Qt window %.1f ms, sepal unlock screen %.1f ms, "
                "ratio %.2f\n",
                median(minimalMs), median(sepalMs), median(sepalMs) / median(minimalMs));
    return 0;
}
