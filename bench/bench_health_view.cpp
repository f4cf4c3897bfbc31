// The health view of a 10,000-entry vault drawn from the controller's cached report: what a
// notification of the controller costs (rebuilding the view from the report) plus one full
// frame of the window. Target: within one frame (16 ms).
#include "realistic_vault.h"
#include "temp_vault_dir.h"
#include "widget_benchmarks.h"

#include "core/vault_controller.h"
#include "ui/screens/health_view.h"
#include "ui/shell/app_style.h"
#include "ui/shell/theme.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTest>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

using namespace sepal;

namespace {

KdfParams quickKdf() {
    KdfParams params = KdfParams::generate();
    params.memoryKiB = 8;
    params.iterations = 1;
    return params;
}

struct Fixture {
    test::TempVaultDir dir;
    VaultController controller;
    QWidget window;
    HealthView *view = nullptr;

    Fixture()
        : controller([this] {
              VaultControllerOptions options;
              options.store = VaultStore([path = dir.path()] { return path; });
              options.kdfFactory = quickKdf;
              return options;
          }()) {
        AppStyle::install();
        QCoro::waitFor(controller.init());
        QCoro::waitFor(controller.create(QStringLiteral("Kebun-Teh-Pagi-27-Hujan")));
        QCoro::waitFor(controller.addAll(bench::realisticEntries(bench::mediumVault)));
        controller.health(); // the report is cached before any drawing is timed
        applyColors(&window, AppColors::light());
        window.setAutoFillBackground(true);
        view = new HealthView(controller, {}, &window);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        window.resize(910, 720);
        window.show();
        QTest::qWait(50);
    }
};

// Made on first use and dropped before the application object goes.
std::unique_ptr<Fixture> shared;

Fixture &fixture() {
    if (!shared)
        shared = std::make_unique<Fixture>();
    return *shared;
}

// A notification of the controller (nothing changed, so the report stays cached), then the
// whole window painted.
void BM_HealthViewRedraw(benchmark::State &state) {
    Fixture &f = fixture();
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        emit f.controller.changed();
        f.window.repaint();
        const double ms = timer.nsecsElapsed() / 1e6;
        worst = qMax(worst, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["worst_ms"] = worst;
    std::printf("health view with 10,000 entries, notification + full frame: worst %.2f ms\n",
                worst);
}
BENCHMARK(BM_HealthViewRedraw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// The view built from the cached report and drawn for the first time, as when the user picks
// the section.
void BM_HealthViewFirstDraw(benchmark::State &state) {
    Fixture &f = fixture();
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QWidget window;
        applyColors(&window, AppColors::light());
        auto *view = new HealthView(f.controller, {}, &window);
        view->resize(910, 720);
        window.resize(910, 720);
        window.show();
        window.repaint();
        const double ms = timer.nsecsElapsed() / 1e6;
        worst = qMax(worst, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["worst_ms"] = worst;
    std::printf("health view with 10,000 entries, built and drawn: worst %.2f ms\n", worst);
}
BENCHMARK(BM_HealthViewFirstDraw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv) {
    bench::runWidgetBenchmarks(argc, argv, [] { shared.reset(); });
    return 0;
}
