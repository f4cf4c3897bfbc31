// libFuzzer target for reading an untrusted vault file: the strict envelope reader, a round trip
// through the writer, and opening the sealed payload.
#include "core/crypto.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    sepal::VaultEnvelope envelope;
    try {
        envelope = sepal::VaultEnvelope::fromJsonBytes(bytes);
    } catch (const sepal::FormatError &) {
        return 0;
    }
    // What the writer makes of an accepted file must read back to the same bytes.
    const QByteArray written = envelope.toJsonBytes();
    if (sepal::VaultEnvelope::fromJsonBytes(written).toJsonBytes() != written)
        std::abort();
    const sepal::SecretKey key(32);
    try {
        sepal::VaultCrypto::open(key, envelope.sealed);
    } catch (const sepal::WrongPasswordException &) {
    } catch (const sepal::FormatError &) {
    }
    return 0;
}
