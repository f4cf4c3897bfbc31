#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

namespace sepal::bench {

// Runs the registered benchmarks inside a widget application, offscreen unless the caller chose a
// platform. `beforeExit` lets go of what must end before the application object does.
template <typename BeforeExit>
void runWidgetBenchmarks(int argc, char **argv, BeforeExit beforeExit) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    beforeExit();
    benchmark::Shutdown();
}

inline void runWidgetBenchmarks(int argc, char **argv) {
    runWidgetBenchmarks(argc, argv, [] {});
}

} // namespace sepal::bench
