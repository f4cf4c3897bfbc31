/*
 * Derives a key of keyBytes bytes from a password with Argon2id, through either libsodium or the
 * reference library. Both routes run checkParams first and write straight into the SecretKey they
 * return. Unacceptable parameters give FormatError, a failed derivation runtime_error.
 */
#include "argon2id.h"

#include <QThread>

#include <argon2.h>
#include <sodium.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace sepal::argon2id {

void checkParams(const KdfParams &params) {
    if (params.iterations < 1)
        throw FormatError("Unsupported key derivation parameters: at least one pass is needed");
    // The upper bound also protects the memory check below: with the lanes capped first, 8 *
    // parallelism cannot overflow an int. Four lanes, for example, need at least 32 KiB.
    if (params.parallelism < 1 || params.parallelism > int(ARGON2_MAX_LANES))
        throw FormatError("Unsupported key derivation parameters: invalid number of lanes");
    // Argon2 needs two blocks per lane and slice: 8 KiB for every lane.
    if (params.memoryKiB < 8 * params.parallelism)
        throw FormatError("Unsupported key derivation parameters: too little memory");
    if (params.salt.size() < int(ARGON2_MIN_SALT_LENGTH))
        throw FormatError("Unsupported key derivation parameters: salt too short");
}

SecretKey deriveWithSodium(const QByteArray &password, const KdfParams &params) {
    checkParams(params);
    // crypto_pwhash has no argument for lanes or salt length and reads exactly 16 bytes from the
    // salt pointer, so a shorter salt would be read past its end.
    if (params.parallelism != 1 || params.salt.size() != int(crypto_pwhash_argon2id_SALTBYTES))
        throw std::invalid_argument("libsodium derives with one lane and a 16-byte salt only");
    // sodium_init gives 1 when the library is already initialised, so only a negative result is a
    // failure and repeated calls do no harm.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    SecretKey key(keyBytes);
    // libsodium wants the memory in bytes: 65536 KiB become 67108864. The cast comes before the
    // multiplication so that it is done in size_t.
    const int result =
        crypto_pwhash(key.data(), key.size(), password.constData(), std::size_t(password.size()),
                      reinterpret_cast<const unsigned char *>(params.salt.constData()),
                      unsigned(params.iterations), std::size_t(params.memoryKiB) * 1024,
                      crypto_pwhash_ALG_ARGON2ID13);
    if (result != 0)
        throw std::runtime_error("Key derivation failed: not enough memory");
    return key;
}

SecretKey deriveWithReference(const QByteArray &password, const KdfParams &params) {
    checkParams(params);
    SecretKey key(keyBytes);
    // The braces zero the fields not set below, so no secret, associated data or custom allocator
    // is used.
    argon2_context context{};
    context.out = key.data();
    context.outlen = keyBytes;
    // Read only: ARGON2_FLAG_CLEAR_PASSWORD is not set; the caller wipes its own buffer.
    context.pwd = reinterpret_cast<uint8_t *>(const_cast<char *>(password.constData()));
    context.pwdlen = uint32_t(password.size());
    context.salt = reinterpret_cast<uint8_t *>(const_cast<char *>(params.salt.constData()));
    context.saltlen = uint32_t(params.salt.size());
    context.t_cost = uint32_t(params.iterations);
    // Already in KiB, the unit this library expects, so nothing is converted here.
    context.m_cost = uint32_t(params.memoryKiB);
    context.lanes = uint32_t(params.parallelism);
    // The result does not depend on the thread count; a file asking for thousands of lanes
    // must not start thousands of threads.
    context.threads = uint32_t(std::clamp(QThread::idealThreadCount(), 1, params.parallelism));
    context.version = ARGON2_VERSION_13;
    context.flags = ARGON2_DEFAULT_FLAGS;
    const int result = argon2_ctx(&context, Argon2_id);
    if (result != ARGON2_OK)
        throw std::runtime_error(std::string("Key derivation failed: ") +
                                 argon2_error_message(result));
    return key;
}

} // namespace sepal::argon2id
