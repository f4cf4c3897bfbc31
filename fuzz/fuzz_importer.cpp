// libFuzzer target for reading untrusted CSV exports: the reader and the preview built on it.
#include "core/importer.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

const sepal::DateTime fixedTime = sepal::DateTime::fromUsecsSinceEpoch(1'700'000'000'000'000);

const QList<sepal::Entry> &vault() {
    static const QList<sepal::Entry> entries{
        sepal::Entry::create({.title = QStringLiteral("Mail"),
                              .username = QStringLiteral("alice"),
                              .password = QStringLiteral("pw"),
                              .url = QStringLiteral("https://example.com/")},
                             fixedTime)};
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The first byte chooses the decoding, so lone surrogates and other raw UTF-16 reach the
    // reader as well as decoded UTF-8.
    if (size == 0)
        return 0;
    const auto *bytes = reinterpret_cast<const char *>(data + 1);
    const auto length = qsizetype(size - 1);
    const QString text = data[0] & 1 ? QString::fromUtf8(bytes, length)
                                     : QString(reinterpret_cast<const QChar *>(bytes), length / 2);
    sepal::parseCsv(text);
    try {
        sepal::previewImport(text, vault(), fixedTime);
    } catch (const sepal::FormatError &) {
    }
    return 0;
}
