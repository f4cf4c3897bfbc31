// Opens the vault in a directory once, as the program does, and exits; the fresh-process
// benchmark times it whole. open_vault <open|save|add> <directory>
//   open: unlock only;
//   save: unlock, then two saves, printing "first save" and "second save" wall and CPU times;
//   add:  unlock, add one entry and save it, as a command-line "add" would.
#include "await_task.h"
#include "figures.h"
#include "realistic_vault.h"

#include "core/vault_controller.h"

#include <QCoreApplication>

#include <cstdio>

using namespace sepal;
using namespace sepal::bench;

namespace {

void printTime(const char *what, const Stopwatch &watch) {
    const Sample sample = watch.elapsed();
    std::printf("%s %.3f %.3f\n", what, sample.wallMs, sample.cpuMs);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString mode = arguments.value(1);
    if (arguments.size() != 3 ||
        !QStringList{QStringLiteral("open"), QStringLiteral("save"), QStringLiteral("add")}
             .contains(mode)) {
        std::fputs("usage: open_vault <open|save|add> <directory>\n", stderr);
        return 2;
    }
    VaultController vault(VaultControllerOptions{
        .store = VaultStore([directory = arguments[2]] { return directory; }),
    });
    test::awaitTask(vault.init());
    const Stopwatch unlockWatch;
    if (!test::awaitTask(vault.unlock(realisticPassword())))
        return 1;
    printTime("unlock", unlockWatch);
    if (mode == QLatin1String("save")) {
        const Stopwatch first;
        test::awaitTask(vault.setCheckUpdates(!vault.settings().checkUpdates));
        printTime("first save", first);
        const Stopwatch second;
        test::awaitTask(vault.setCheckUpdates(!vault.settings().checkUpdates));
        printTime("second save", second);
    } else if (mode == QLatin1String("add")) {
        test::awaitTask(
            vault.upsert(Entry::create({.title = QStringLiteral("Tambahan"),
                                        .username = QStringLiteral("budi@mail.example"),
                                        .password = QStringLiteral("x7#Lq9!vT2mW"),
                                        .url = QStringLiteral("https://www.tambahan.example")},
                                       vault.now())));
    }
    return 0;
}
