// Writes a realistic vault for measuring by hand, with the master password the benchmarks use;
// with --kdbx also the same logins as a KeePass database "bench.kdbx" with the same Argon2id.
#include "realistic_vault.h"
#include "kdbx_file.h"
#include "keepass_xml.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    const bool tiny = arguments.removeAll(QStringLiteral("--tiny-kdf")) > 0;
    const bool kdbx = arguments.removeAll(QStringLiteral("--kdbx")) > 0;
    bool countOk = false;
    const int count = arguments.size() == 3 ? arguments[2].toInt(&countOk) : 0;
    if (!countOk || count < 0) {
        std::fputs("usage: realistic_vault <directory> <entries> [--tiny-kdf] [--kdbx]\n", stderr);
        return 2;
    }
    using namespace sepal::bench;
    const sepal::KdfParams kdf = tiny ? tinyKdf() : realKdf();
    writeRealisticVault(arguments[1], count, kdf);
    if (kdbx && !writeKdbx4(QDir(arguments[1]).filePath(QStringLiteral("bench.kdbx")),
                            realisticPassword(), keepassXml(realisticEntries(count)),
                            {quint64(kdf.memoryKiB) * 1024, quint64(kdf.iterations),
                             quint32(kdf.parallelism)})) {
        std::fputs("realistic_vault: the KeePass database could not be written\n", stderr);
        return 1;
    }
    return 0;
}
