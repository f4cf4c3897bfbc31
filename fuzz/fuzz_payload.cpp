// libFuzzer target for the decrypted payload: the strict reader, and that every entry and the
// settings it accepts survive a write and a second read unchanged.
#include "core/vault_payload.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    sepal::VaultPayload payload;
    try {
        payload = sepal::readPayload(bytes);
    } catch (const sepal::FormatError &) {
        return 0;
    }
    sepal::SecretText text;
    const auto savedAt = sepal::DateTime::fromUsecsSinceEpoch(1'700'000'000'000'000);
    sepal::writePayload(text, payload.entries, payload.settings, savedAt);
    const sepal::VaultPayload again = sepal::readPayload(text.take());
    if (again.entries != payload.entries || !(again.settings == payload.settings))
        std::abort();
    return 0;
}
