// A realistic 10,000-entry vault with the key derivation of a new vault (64 MiB, 3 passes), opened
// by fresh processes as a user meets it: a program that opens it once and exits, timed whole,
// against a program that only derives the key with the same parameters, turn about in one run.
// Also the first and the second save of a fresh process, and open + add + save as one process;
// and, when keepassxc-cli is installed, KeePassXC's "ls" and "add" on the same logins with the same
// Argon2id parameters in the same run.
#include "child_process.h"
#include "figures.h"
#include "kdbx_file.h"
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

// Filled by the benchmarks and read after they have run. Rows are looked up by their text, so the
// names given to add, wallMs and print must match to the letter.
Figures figures;
// One value per derive/open pair, in milliseconds. The median is taken over these differences, not
// between two medians: derivations of 170, 190 and 172 ms beside opens of 210, 232 and 209 ms
// differ by 40, 42 and 37, median 40, while the medians themselves differ by 38.
std::vector<double> wallDifferences;
std::vector<double> cpuDifferences;

// The kdf is read back from the file just written, so that the derive-only child and the KeePassXC
// database work with the costs this vault really holds, and the child with its salt too.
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

// Written at the first call and then shared by the benchmarks, which hand its directory to their
// child processes. Its 10,000 entries are therefore made once, outside the manually timed part.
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
    // Splits from the right because names contain spaces: in "first save 42.5 40.1" the last space
    // is at 15 and the one before at 10, giving the name "first save", 42.5 ms wall and 40.1 ms
    // CPU.
    for (const QByteArray &line : child.output.split('\n')) {
        const int last = line.lastIndexOf(' ');
        const int middle = line.lastIndexOf(' ', last - 1);
        // Passes over the empty piece after a final newline, and lines with fewer than two spaces
        // or no name before the numbers.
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
    // The derive-only child gets these by position: memory, passes, lanes, salt. The salt goes as
    // Base64 since raw bytes may include a zero, which would end a command-line argument.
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
        // collectLines must come first: it stores the child's "first save" line under this
        // prefixed name. Taking the time from there instead of child.time keeps the rest of the
        // process, such as its start and exit, out of the result.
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

// The same logins in a KeePassXC database with the same Argon2id parameters as the vault, which
// keepassxc-cli cannot set itself; its own report of the key derivation is checked before use.
struct KeePassDatabase {
    // The members initialise in this order, before the constructor body: `path` needs `directory`
    // to exist already. An empty `program` means the tool was not found on the search path.
    QString program = QStandardPaths::findExecutable(QStringLiteral("keepassxc-cli"));
    QTemporaryDir directory;
    QString path = directory.filePath(QStringLiteral("bench.kdbx"));
    QByteArray password = realisticPassword().toUtf8() + '\n';
    QString kdfReport;
    // Stays false on each early return of the constructor, which is how againstKeePassXC learns
    // that there is nothing to measure against.
    bool ready = false;

    KeePassDatabase() {
        if (program.isEmpty())
            return;
        const KdfParams &kdf = vault().kdf;
        // The memory cost goes over in bytes: 65,536 KiB becomes 67,108,864. The widening comes
        // before the multiplication, as 2,097,152 KiB times 1,024 would already overflow a 32-bit
        // int.
        if (!writeKdbx4(
                path, realisticPassword(), keepassXml(realisticEntries(mediumVault)),
                {quint64(kdf.memoryKiB) * 1024, quint64(kdf.iterations), quint32(kdf.parallelism)}))
            return;
        const ChildRun info =
            runChild(program, {QStringLiteral("db-info"), QStringLiteral("-q"), path}, {}, {},
                     60'000, password);
        for (const QByteArray &line : info.output.split('\n')) {
            if (line.startsWith("KDF:"))
                kdfReport = QString::fromUtf8(line.mid(4).trimmed());
        }
        // With 3 passes and 64 MiB the text must read "Argon2id (3 rounds, 65536 KB)" exactly; any
        // difference leaves `ready` false. Parallelism is not part of the compared text.
        const QString expected =
            QStringLiteral("Argon2id (%1 rounds, %2 KB)").arg(kdf.iterations).arg(kdf.memoryKiB);
        ready = info.exitCode == 0 && kdfReport == expected;
        if (!ready)
            std::fprintf(stderr, "keepassxc-cli db-info: exit %d, KDF \"%s\", expected \"%s\"\n",
                         info.exitCode, qPrintable(kdfReport), qPrintable(expected));
    }
};

KeePassDatabase &keepass() {
    static KeePassDatabase instance;
    return instance;
}

void againstKeePassXC(benchmark::State &state) {
    KeePassDatabase &database = keepass();
    // Returning before the loop leaves the KeePassXC figures without samples, and printKeePassXC
    // then prints its rows as not measured.
    if (!database.ready) {
        state.SkipWithError("keepassxc-cli is not installed or the database was not made");
        return;
    }
    // Counts up so that each iteration adds a new title, as the same database file is kept from
    // one iteration to the next.
    int added = 0;
    for (auto _ : state) {
        const ChildRun listed =
            runChild(database.program, {QStringLiteral("ls"), QStringLiteral("-q"), database.path},
                     {}, {}, 60'000, database.password);
        const ChildRun open = run(state, QStringLiteral(OPEN_VAULT_PROGRAM),
                                  {QStringLiteral("open"), vault().directory.path()});
        const ChildRun keepassAdd =
            runChild(database.program,
                     {QStringLiteral("add"), QStringLiteral("-q"), QStringLiteral("-u"),
                      QStringLiteral("budi@mail.example"), database.path,
                      QStringLiteral("Tambahan %1").arg(++added)},
                     {}, {}, 60'000, database.password);
        const ChildRun sepalAdd = run(state, QStringLiteral(OPEN_VAULT_PROGRAM),
                                      {QStringLiteral("add"), vault().directory.path()});
        // Checked before the figures are touched, so a round in which keepassxc-cli fails adds no
        // times to either side.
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
    const QString listRow =
        QStringLiteral("sepal open 10k / keepassxc-cli ls 10k, same Argon2id, same run");
    const QString addRow = QStringLiteral("sepal open + add + save / keepassxc-cli add, 10k");
    const double list = figures.wallMs(QStringLiteral("KeePassXC ls 10k, whole process"));
    const double add = figures.wallMs(QStringLiteral("KeePassXC add, whole process"));
    // A time of zero or less is taken as not measured. `list` and `add` are the divisors of the
    // ratios below, so this also keeps zero out of them.
    if (list <= 0 || add <= 0) {
        std::printf("  KeePassXC: not measured (keepassxc-cli missing or failed)\n");
        summaryNotMeasured(listRow, QStringLiteral("keepassxc-cli missing or failed"),
                           QStringLiteral("<= 0.15x"));
        summaryNotMeasured(addRow, QStringLiteral("keepassxc-cli missing or failed"),
                           QStringLiteral("<= 0.12x"));
        return;
    }
    std::printf("  KeePassXC database: KDF %s, parallelism %d (written by bench/support)\n",
                qPrintable(keepass().kdfReport), vault().kdf.parallelism);
    figures.print(QStringLiteral("KeePassXC ls 10k, whole process"));
    figures.print(QStringLiteral("sepal open 10k (beside KeePassXC)"));
    // Uses the opens made beside KeePassXC, not those beside the derivation, so both sides come
    // from the same rounds. An open of 240 ms against an ls of 2,000 ms gives 0.12, within the
    // 0.15.
    const double listRatio =
        figures.wallMs(QStringLiteral("sepal open 10k (beside KeePassXC)")) / list;
    printFigure(QStringLiteral("sepal open / KeePassXC ls"), listRatio, "x",
                QStringLiteral("<= 0.15"));
    figures.print(QStringLiteral("KeePassXC add, whole process"));
    figures.print(QStringLiteral("sepal open + add + save (beside KeePassXC)"));
    const double addRatio =
        figures.wallMs(QStringLiteral("sepal open + add + save (beside KeePassXC)")) / add;
    printFigure(QStringLiteral("sepal open + add + save / KeePassXC add"), addRatio, "x",
                QStringLiteral("<= 0.12"));
    // The verdict uses the unrounded ratio: 0.1504 is shown as 0.150x and still misses the target
    // of 0.15.
    summaryRow(
        listRow,
        QStringLiteral("%1x (%2 / %3 ms)")
            .arg(listRatio, 0, 'f', 3)
            .arg(figures.wallMs(QStringLiteral("sepal open 10k (beside KeePassXC)")), 0, 'f', 0)
            .arg(list, 0, 'f', 0),
        QStringLiteral("<= 0.15x"), listRatio <= 0.15);
    summaryRow(
        addRow,
        QStringLiteral("%1x (%2 / %3 ms)")
            .arg(addRatio, 0, 'f', 3)
            .arg(figures.wallMs(QStringLiteral("sepal open + add + save (beside KeePassXC)")), 0,
                 'f', 0)
            .arg(add, 0, 'f', 0),
        QStringLiteral("<= 0.12x"), addRatio <= 0.12);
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
    // Without a pair, or with no derivation time to divide by, the ratio cannot be formed, and the
    // row goes into the summary as not measured.
    if (!wallDifferences.empty() && derive > 0) {
        printFigure(QStringLiteral("open beyond derivation (paired wall difference)"),
                    median(wallDifferences), "ms", QStringLiteral("<= 60 ms"));
        printFigure(QStringLiteral("open beyond derivation (paired CPU difference)"),
                    median(cpuDifferences), "ms");
        // A ratio of whole processes, so start-up counts on both sides: 204 ms against 170 ms
        // gives 1.20, under the limit of 1.25.
        const double open = figures.wallMs(QStringLiteral("open 10k once, whole process"));
        printFigure(QStringLiteral("open / derive only (wall)"), open / derive, "x",
                    QStringLiteral("<= 1.25"));
        summaryRow(QStringLiteral("fresh-process open 10k / key-derivation process"),
                   QStringLiteral("%1x (%2 / %3 ms)")
                       .arg(open / derive, 0, 'f', 2)
                       .arg(open, 0, 'f', 0)
                       .arg(derive, 0, 'f', 0),
                   QStringLiteral("<= 1.25x"), open / derive <= 1.25);
    } else {
        summaryNotMeasured(QStringLiteral("fresh-process open 10k / key-derivation process"),
                           QStringLiteral("a child failed"), QStringLiteral("<= 1.25x"));
    }
    // These names are the prefix given in firstSave plus the names the child prints, so a change
    // to either must be made here too.
    figures.print(QStringLiteral("fresh process: first save"), QStringLiteral("<= 60 ms"));
    figures.print(QStringLiteral("fresh process: second save"), QStringLiteral("<= 60 ms (warm)"));
    figures.print(QStringLiteral("open 10k + add + save, whole process"));
    printKeePassXC();
    // A missed target shows only in the printed rows and not in the exit code.
    return 0;
}
