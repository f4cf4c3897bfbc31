#include "crypto.h"

#include "argon2id.h"
#include "wipe.h"
#include "worker.h"

#include <sodium.h>

#include <stdexcept>

namespace sepal {

QByteArray randomBytes(int count) {
    if (count < 0)
        throw std::invalid_argument("randomBytes: negative count");
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    QByteArray bytes(count, Qt::Uninitialized);
    randombytes_buf(bytes.data(), std::size_t(count));
    return bytes;
}

KdfParams KdfParams::generate() {
    return {.memoryKiB = 65536, .iterations = 3, .parallelism = 1, .salt = randomBytes(16)};
}

namespace VaultCrypto {

SecretKey deriveKeySync(const QByteArray &passwordUtf8, const KdfParams &params) {
    // libsodium is about twice as fast here, but it only knows one lane and 16-byte salts.
    if (params.parallelism == 1 && params.salt.size() == 16)
        return argon2id::deriveWithSodium(passwordUtf8, params);
    return argon2id::deriveWithReference(passwordUtf8, params);
}

QCoro::Task<SecretKey> deriveKey(QString password, KdfParams params) {
    return runOnWorker([password = std::move(password), params = std::move(params)]() mutable {
        // The text is needed only once; neither form of it may outlive the derivation.
        const auto wipeText = wipeOnExit(password);
        QByteArray utf8 = password.toUtf8();
        const auto wipeUtf8 = wipeOnExit(utf8);
        return deriveKeySync(utf8, params);
    });
}

} // namespace VaultCrypto

} // namespace sepal
