// A realistic 10,000-entry vault with the key derivation of a new vault (64 MiB, 3 passes), opened
// by fresh processes as a user meets it: a program that opens it once and exits, timed whole,
// against a program that only derives the key with the same parameters, turn about in one run.
// Also the first and the second save of a fresh process, and open + add + save as one process;
// and, when keepassxc-cli is installed, KeePassXC's "ls" and "add" on the same logins (imported
// with its default settings for a new database) in the same run.
#include "child_process.h"
#include "figures.h"
#include "keepass_xml.h"
#include "realistic_vault.h"

#include "core/vault_store.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace sepal;
using namespace sepal::bench;

namespace {

Figures figures;
std::vector<double> wallDifferences;
std::vector<double> cpuDifferences;

struct Vault {
    QTemporaryDir directory;
    KdfParams kdf;
    Vault() {
        writeRealisticVault(directory.path(), mediumVault, realKdf());
        QFile file(directory.filePath(QStringLiteral("vault.tesk")));
        file.open(QIODevice::ReadOnly);
        kdf = VaultEnvelope::fromJsonBytes(file.readAll()).kdf;
    }
};

Vault &vault() {
    static Vault instance;
    return instance;
}

ChildRun run(benchmark::State &state, const QString &program, const QStringList &arguments) {
    ChildRun child = runChild(program, arguments);
    if (child.exitCode != 0)
        state.SkipWithError(qPrintable(QStringLiteral("%1 failed").arg(program)));
    return child;
}

// "name wall cpu" lines of a child.
void collectLines(const ChildRun &child, const QString &prefix) {
    for (const QByteArray &line : child.output.split('\n')) {
        const int last = line.lastIndexOf(' ');
        const int middle = line.lastIndexOf(' ', last - 1);
        if (middle <= 0)
            continue;
        figures.add(
            prefix + QString::fromUtf8(line.left(middle)),
            {line.mid(middle + 1, last - middle - 1).toDouble(), line.mid(last + 1).toDouble()});
    }
}

// Turn about, so that the load of the machine falls on both alike; the difference of each pair
// is what the unlock costs beyond the derivation.
void openAgainstDerivation(benchmark::State &state) {
    const Vault &opened = vault();
    const QStringList deriveArguments{
        QString::number(opened.kdf.memoryKiB), QString::number(opened.kdf.iterations),
        QString::number(opened.kdf.parallelism), QString::fromLatin1(opened.kdf.salt.toBase64())};
    for (auto _ : state) {
        const ChildRun derived = run(state, QStringLiteral(DERIVE_KEY_PROGRAM), deriveArguments);
        const ChildRun open = run(state, QStringLiteral(OPEN_VAULT_PROGRAM),
                                  {QStringLiteral("open"), opened.directory.path()});
        figures.add(QStringLiteral("derive key only, whole process"), derived.time);
        figures.add(QStringLiteral("open 10k once, whole process"), open.time);
        collectLines(open, QStringLiteral("in that process: "));
        wallDifferences.push_back(open.time.wallMs - derived.time.wallMs);
        cpuDifferences.push_back(open.time.cpuMs - derived.time.cpuMs);
        state.SetIterationTime(open.time.wallMs / 1e3);
    }
}
BENCHMARK(openAgainstDerivation)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

void firstSave(benchmark::State &state) {
    for (auto _ : state) {
        const ChildRun child = run(state, QStringLiteral(OPEN_VAULT_PROGRAM),
                                   {QStringLiteral("save"), vault().directory.path()});
        collectLines(child, QStringLiteral("fresh process: "));
        state.SetIterationTime(figures.wallMs(QStringLiteral("fresh process: first save")) / 1e3);
    }
}
BENCHMARK(firstSave)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void openAddSave(benchmark::State &state) {
    for (auto _ : state) {
        const ChildRun child = run(state, QStringLiteral(OPEN_VAULT_PROGRAM),
                                   {QStringLiteral("add"), vault().directory.path()});
        figures.add(QStringLiteral("open 10k + add + save, whole process"), child.time);
        state.SetIterationTime(child.time.wallMs / 1e3);
    }
}
BENCHMARK(openAddSave)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same logins in a KeePassXC database.
struct KeePassDatabase {
    QString program = QStandardPaths::findExecutable(QStringLiteral("keepassxc-cli"));
    QTemporaryDir directory;
    QString path = directory.filePath(QStringLiteral("bench.kdbx"));
    QByteArray password = realisticPassword().toUtf8() + '\n';
    bool ready = false;

    KeePassDatabase() {
        if (program.isEmpty())
            return;
        const QString xml = directory.filePath(QStringLiteral("export.xml"));
        QFile file(xml);
        file.open(QIODevice::WriteOnly);
        file.write(keepassXml(realisticEntries(mediumVault)));
        file.close();
        const ChildRun imported = runChild(program, {"import", "-q", "-p", xml, path}, {}, {},
                                           600'000, password + password);
        ready = imported.exitCode == 0;
        if (!ready)
            std::fprintf(stderr, "keepassxc-cli import failed: %s\n", imported.output.constData());
    }
};

KeePassDatabase &keepass() {
    static KeePassDatabase instance;
    return instance;
}

void againstKeePassXC(benchmark::State &state) {
    KeePassDatabase &database = keepass();
    if (!database.ready) {
        state.SkipWithError("keepassxc-cli is not installed or could not import");
        return;
    }
    int added = 0;
    for (auto _ : state) {
        const ChildRun listed = runChild(database.program, {"ls", "-q", database.path}, {}, {},
                                         60'000, database.password);
        const ChildRun open = run(state, QStringLiteral(OPEN_VAULT_PROGRAM),
                                  {QStringLiteral("open"), vault().directory.path()});
        const ChildRun keepassAdd = runChild(database.program,
                                             {"add", "-q", "-u", "budi@mail.example", database.path,
                                              QStringLiteral("Tambahan %1").arg(++added)},
                                             {}, {}, 60'000, database.password);
        const ChildRun sepalAdd = run(state, QStringLiteral(OPEN_VAULT_PROGRAM),
                                      {QStringLiteral("add"), vault().directory.path()});
        if (listed.exitCode != 0 || keepassAdd.exitCode != 0) {
            state.SkipWithError("keepassxc-cli failed");
            return;
        }
        figures.add(QStringLiteral("KeePassXC ls 10k, whole process"), listed.time);
        figures.add(QStringLiteral("sepal open 10k (beside KeePassXC)"), open.time);
        figures.add(QStringLiteral("KeePassXC add, whole process"), keepassAdd.time);
        figures.add(QStringLiteral("sepal open + add + save (beside KeePassXC)"), sepalAdd.time);
        state.SetIterationTime(open.time.wallMs / 1e3);
    }
}
BENCHMARK(againstKeePassXC)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void printKeePassXC() {
    const double list = figures.wallMs(QStringLiteral("KeePassXC ls 10k, whole process"));
    const double add = figures.wallMs(QStringLiteral("KeePassXC add, whole process"));
    if (list <= 0 || add <= 0) {
        std::printf("  KeePassXC: not measured (keepassxc-cli missing or failed)\n");
        return;
    }
    figures.print(QStringLiteral("KeePassXC ls 10k, whole process"));
    figures.print(QStringLiteral("sepal open 10k (beside KeePassXC)"));
    printFigure(QStringLiteral("sepal open / KeePassXC ls"),
                figures.wallMs(QStringLiteral("sepal open 10k (beside KeePassXC)")) / list, "x",
                QStringLiteral("<= 0.15"));
    figures.print(QStringLiteral("KeePassXC add, whole process"));
    figures.print(QStringLiteral("sepal open + add + save (beside KeePassXC)"));
    printFigure(QStringLiteral("sepal open + add + save / KeePassXC add"),
                figures.wallMs(QStringLiteral("sepal open + add + save (beside KeePassXC)")) / add,
                "x", QStringLiteral("<= 0.12"));
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nfresh processes on a 10,000-entry vault, real key derivation (medians):\n");
    figures.print(QStringLiteral("derive key only, whole process"));
    figures.print(QStringLiteral("open 10k once, whole process"));
    figures.print(QStringLiteral("in that process: unlock"));
    const double derive = figures.wallMs(QStringLiteral("derive key only, whole process"));
    if (!wallDifferences.empty() && derive > 0) {
        printFigure(QStringLiteral("open beyond derivation (paired wall difference)"),
                    median(wallDifferences), "ms", QStringLiteral("<= 60 ms"));
        printFigure(QStringLiteral("open beyond derivation (paired CPU difference)"),
                    median(cpuDifferences), "ms");
        printFigure(QStringLiteral("open / derive only (wall)"),
                    figures.wallMs(QStringLiteral("open 10k once, whole process")) / derive, "x",
                    QStringLiteral("<= 1.25"));
    }
    figures.print(QStringLiteral("fresh process: first save"), QStringLiteral("<= 60 ms"));
    figures.print(QStringLiteral("fresh process: second save"), QStringLiteral("<= 60 ms (warm)"));
    figures.print(QStringLiteral("open 10k + add + save, whole process"));
    printKeePassXC();
    return 0;
}
