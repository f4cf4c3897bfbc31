#pragma once

#include "format_error.h"
#include "secret_key.h"
#include "secret_text.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace sepal {

// This key does not open this sealed payload.
class WrongPasswordException : public std::exception {
public:
    const char *what() const noexcept override { return "wrong key"; }
};

struct KdfParams {
    int memoryKiB = 0;
    int iterations = 0;
    int parallelism = 0;
    QByteArray salt;

    // 64 MiB, 3 passes, 1 lane, a fresh 16-byte salt.
    static KdfParams generate();
    bool operator==(const KdfParams &) const = default;
};

struct Sealed {
    QByteArray nonce;
    QByteArray cipherText;
    QByteArray mac;
};

struct VaultEnvelope {
    KdfParams kdf;
    Sealed sealed;

    // Compact UTF-8 JSON of the whole file, handed to `put` in pieces of a few hundred KiB, so that
    // a save needs no buffer of the file's size.
    void writeJson(const std::function<void(QByteArrayView)> &put) const;
    QByteArray toJsonBytes() const;
    // Parses a whole file; FormatError on anything that is not a valid envelope.
    static VaultEnvelope fromJsonBytes(QByteArray bytes);
    // The key derivation's parameters from the first bytes of a file alone, so that the derivation
    // can start while the rest is read; none when they cannot be read there. Only a guess: the
    // whole file's read decides.
    static std::optional<KdfParams> kdfFromStart(QByteArray start);
};

// n bytes from the operating system's secure random generator.
QByteArray randomBytes(int count);

namespace VaultCrypto {

// Argon2id v1.3 of the password's UTF-8 bytes, 32-byte output, on a background worker.
QCoro::Task<SecretKey> deriveKey(QString password, KdfParams params);

// The same derivation on the calling thread (benchmarks, the worker itself).
SecretKey deriveKeySync(const QByteArray &passwordUtf8, const KdfParams &params);

// AES-256-GCM under a 32-byte key with a fresh 12-byte nonce, empty AAD.
Sealed seal(const SecretKey &key, const QString &text);
// The same for UTF-8 text, encrypted where it lies: it becomes the cipher text, so a large payload
// needs no second buffer. Zeroed if sealing fails.
Sealed sealInPlace(const SecretKey &key, QByteArray text);

// Opens and decodes strict UTF-8; WrongPasswordException when the tag does not verify.
QString open(const SecretKey &key, const Sealed &sealed);
// Opens to the UTF-8 bytes as they were sealed, unchecked, decrypted where the cipher text lies:
// an unshared cipher text becomes the text, so a large payload needs no second buffer. The caller
// zeroes the text; on failure it is zeroed here.
QByteArray openInPlace(const SecretKey &key, Sealed sealed);

// Gets the cipher ready on a pool thread, while a key is derived: a fresh process otherwise loads
// the crypto library's provider on its first open, after the derivation.
void prepareOpen();

} // namespace VaultCrypto

} // namespace sepal
