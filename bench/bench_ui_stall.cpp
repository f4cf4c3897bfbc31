// The UI thread while a real 64 MiB key is derived for an unlock typed on the unlock screen:
// the longest time its event loop is held up (target: under 20 ms).
#include "stall_probe.h"
#include "temp_vault_dir.h"

#include "core/vault_controller.h"
#include "ui/controls/app_text_field.h"
#include "ui/screens/setup_screen.h"
#include "ui/screens/unlock_screen.h"
#include "ui/shell/app_shell.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QTest>

#include <benchmark/benchmark.h>

using namespace sepal;

namespace {

const QString password = QStringLiteral("Kebun-Teh-Pagi-27-Hujan");

void BM_UnlockStall(benchmark::State &state) {
    test::TempVaultDir dir;
    VaultControllerOptions options;
    options.store = VaultStore([path = dir.path()] { return path; });
    VaultController controller(std::move(options));
    QCoro::waitFor(controller.init());
    QCoro::waitFor(controller.create(password));
    controller.lock();
    AppShell shell(controller);
    shell.resize(1120, 720);
    shell.show();

    double longest = 0;
    double worst = 0;
    for (auto _ : state) {
        QTest::qWait(250);
        auto *unlock = qobject_cast<UnlockScreen *>(shell.currentScreen());
        unlock->field()->setText(password);
        test::StallProbe probe;
        const auto stopAtOpen =
            QObject::connect(&controller, &VaultController::changed, [&] { probe.stop(); });
        probe.start();
        QTest::keyClick(unlock->field()->editor(), Qt::Key_Return);
        while (shell.currentKey() != QStringLiteral("home"))
            QTest::qWait(1);
        probe.stop();
        QObject::disconnect(stopAtOpen);
        state.SetIterationTime(probe.elapsedMs() / 1000);
        longest += probe.longestStallMs();
        worst = qMax(worst, probe.longestStallMs());
        controller.lock();
    }
    state.counters["longest_stall_ms"] = longest / state.iterations();
    state.counters["worst_stall_ms"] = worst;
    std::printf("longest UI-thread stall during a 64 MiB unlock: mean %.1f ms, worst %.1f ms\n",
                longest / state.iterations(), worst);
}
BENCHMARK(BM_UnlockStall)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
