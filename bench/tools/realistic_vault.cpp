// Writes a realistic vault for measuring by hand, with the master password the benchmarks use.
#include "realistic_vault.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool countOk = false;
    const int count = arguments.size() > 2 ? arguments[2].toInt(&countOk) : 0;
    if (!countOk || count < 0 || arguments.size() > 4 ||
        (arguments.size() == 4 && arguments[3] != QLatin1String("--tiny-kdf"))) {
        std::fputs("usage: realistic_vault <directory> <entries> [--tiny-kdf]\n", stderr);
        return 2;
    }
    using namespace sepal::bench;
    writeRealisticVault(arguments[1], count, arguments.size() == 4 ? tinyKdf() : realKdf());
    return 0;
}
