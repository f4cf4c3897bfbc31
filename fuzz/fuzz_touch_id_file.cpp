// libFuzzer target for the biometric key file, read through the store as the program reads it:
// a file that reads, written and read again, gives the same blob.
#include "core/vault_store.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<QCoreApplication> application;
std::unique_ptr<QTemporaryDir> directory;

std::optional<QMap<QString, QString>> readBack(const sepal::VaultStore &store) {
    return QCoro::waitFor(store.readTouchId());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    application = std::make_unique<QCoreApplication>(*argc, *argv);
    // Memory-backed where the system offers it: every write is flushed to disk.
    const QString shm = QStringLiteral("/dev/shm");
    directory = QDir(shm).exists()
                    ? std::make_unique<QTemporaryDir>(shm + QStringLiteral("/sepal-fuzz-XXXXXX"))
                    : std::make_unique<QTemporaryDir>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const sepal::VaultStore store([] { return directory->path(); });
    QFile file(directory->filePath(QStringLiteral("touchid.tesk")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    std::optional<QMap<QString, QString>> blob;
    try {
        blob = readBack(store);
    } catch (const sepal::FormatError &) {
        return 0;
    }
    if (!blob)
        std::abort();
    QCoro::waitFor(store.writeTouchId(*blob));
    if (readBack(store) != blob)
        std::abort();
    return 0;
}
