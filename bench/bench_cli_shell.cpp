// Adds through one `sepal-cli shell` against separate `sepal-cli add` calls, on a vault with the
// key derivation of a new vault (64 MiB, 3 passes): the shell derives the key once, each separate
// call once per add. 1,000 adds go through the shell; the separate calls are fewer, since each
// costs a derivation, and their total for 1,000 is their measured mean times 1,000.
#include "child_process.h"
#include "figures.h"
#include "realistic_vault.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace sepal;
using namespace sepal::bench;

namespace {

// Both counts also scale the totals in main, but the row names and labels spell 1,000 out as text,
// so a new shellAdds needs those changed with it.
constexpr int shellAdds = 1000;
constexpr int separateAdds = 50;

Figures figures;

// The returned path is only good while the caller keeps `directory`, since a QTemporaryDir deletes
// its folder when it goes out of scope.
QString freshVault(QTemporaryDir &directory) {
    writeRealisticVault(directory.path(), 100, realKdf());
    return directory.path();
}

QByteArray masterLine() {
    return (realisticPassword() + u'\n').toUtf8();
}

void throughShell(benchmark::State &state) {
    for (auto _ : state) {
        QTemporaryDir directory;
        const QString path = freshVault(directory);
        // The shell reads everything from one input: the master password line must come first,
        // then one add command per line. The quotes keep the space in a title such as 'Baru 7'
        // inside one argument.
        QByteArray input = masterLine();
        for (int i = 0; i < shellAdds; ++i)
            input += "add -q --no-password --title 'Baru " + QByteArray::number(i) + "'\n";
        const ChildRun shell =
            runChild(QStringLiteral(SEPAL_CLI_PROGRAM),
                     {QStringLiteral("--data-dir"), path, QStringLiteral("shell"),
                      QStringLiteral("--password-stdin")},
                     {}, {}, 600'000, input);
        if (shell.exitCode != 0)
            state.SkipWithError("sepal-cli shell failed");
        // Manual time is given in seconds, so 4,000 ms is passed as 4. Writing the vault and
        // building the input stay out of it.
        state.SetIterationTime(shell.time.wallMs / 1000);
        figures.add(QStringLiteral("1,000 adds through one shell"), shell.time);
    }
}
BENCHMARK(throughShell)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void separateCalls(benchmark::State &state) {
    for (auto _ : state) {
        QTemporaryDir directory;
        const QString path = freshVault(directory);
        Sample total;
        // The vault grows from 100 to 150 entries over this loop, and each sample is one whole
        // process. The sum in `total` only feeds the benchmark's own row; main works from the
        // figures.
        for (int i = 0; i < separateAdds; ++i) {
            const ChildRun add = runChild(
                QStringLiteral(SEPAL_CLI_PROGRAM),
                {QStringLiteral("--data-dir"), path, QStringLiteral("add"), QStringLiteral("-q"),
                 QStringLiteral("--no-password"), QStringLiteral("--title"),
                 QStringLiteral("Baru %1").arg(i), QStringLiteral("--password-stdin")},
                {}, {}, 60'000, masterLine());
            if (add.exitCode != 0)
                state.SkipWithError("sepal-cli add failed");
            figures.add(QStringLiteral("one separate add, whole process"), add.time);
            total.wallMs += add.time.wallMs;
            total.cpuMs += add.time.cpuMs;
        }
        state.SetIterationTime(total.wallMs / 1000);
    }
}
BENCHMARK(separateCalls)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nadds on a 100-entry vault with the real key derivation:\n");
    const QString shell = QStringLiteral("1,000 adds through one shell");
    const QString separate = QStringLiteral("one separate add, whole process");
    figures.print(shell);
    figures.print(separate);
    const double shellMs = figures.wallMs(shell);
    // Scales one separate add to the shell's count: at 200 ms each this gives 200,000 ms. Beside a
    // shell run of 4,000 ms that is 4 ms per add in the shell and a ratio of 50.
    const double separateMs = figures.wallMs(separate) * shellAdds;
    printFigure(
        QStringLiteral("1,000 separate add calls (%1 measured, median x 1,000)").arg(separateAdds),
        separateMs, "ms");
    printFigure(QStringLiteral("per add: shell"), shellMs / shellAdds, "ms");
    printFigure(QStringLiteral("1,000 separate adds / 1,000 adds through the shell"),
                shellMs > 0 ? separateMs / shellMs : 0, "x",
                QStringLiteral("one key derivation for the shell, 1,000 for the calls"));
    return 0;
}
