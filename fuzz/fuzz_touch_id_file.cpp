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
#include <exception>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> directory;

// QCoro::waitFor would keep its event loop running for ever after a failure; the failure is
// carried out of the loop instead.
std::optional<QMap<QString, QString>> readBack(const sepal::VaultStore &store) {
    std::optional<QMap<QString, QString>> blob;
    std::exception_ptr error;
    auto read = [&]() -> QCoro::Task<> {
        try {
            blob = co_await store.readTouchId();
        } catch (...) {
            error = std::current_exception();
        }
    };
    QCoro::waitFor(read());
    if (error)
        std::rethrow_exception(error);
    return blob;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    // Never destroyed: libFuzzer ends the process with exit(), when the worker threads that the
    // application's destructor would wait for are already gone.
    static int arguments = *argc;
    new QCoreApplication(arguments, *argv);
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
