// libFuzzer target for the update feed: the reader never offers a version that is not newer,
// nor a download address that is not https; no version is newer than itself.
#include "core/app_info.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString current = QStringLiteral("1.0.0+1");
    const auto update =
        sepal::readUpdateFeed(bytes, current, QStringLiteral("https://sepal.example"));
    if (update && (!sepal::isNewer(update->version, current) ||
                   !update->downloadUrl.startsWith(QLatin1String("https://"))))
        std::abort();

    // The same bytes as two version texts, split at the first NUL.
    const qsizetype split = bytes.indexOf('\0');
    const QString a = QString::fromUtf8(split < 0 ? bytes : bytes.first(split));
    const QString b = QString::fromUtf8(split < 0 ? QByteArray() : bytes.sliced(split + 1));
    if (sepal::isNewer(a, a) || (sepal::isNewer(a, b) && sepal::isNewer(b, a)))
        std::abort();
    return 0;
}
