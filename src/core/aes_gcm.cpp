#include "crypto.h"

#include "libcrypto.h"
#include "wipe.h"
#include "worker.h"

#include <QStringDecoder>

#include <climits>
#include <memory>
#include <stdexcept>
#include <string>

namespace sepal {

namespace {

constexpr int keyBytes = 32;
constexpr int nonceBytes = 12;
constexpr int tagBytes = 16;

const libcrypto::Functions &ssl() {
    return libcrypto::functions();
}

// The one cipher object, fetched once: an implicit fetch on every call is slow in OpenSSL 3.
const EVP_CIPHER *aes256Gcm() {
    static const std::unique_ptr<EVP_CIPHER, decltype(libcrypto::Functions::EVP_CIPHER_free)>
        cipher(ssl().EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr), ssl().EVP_CIPHER_free);
    if (!cipher)
        throw std::runtime_error("AES-256-GCM is not available");
    return cipher.get();
}

using CipherContext =
    std::unique_ptr<EVP_CIPHER_CTX, decltype(libcrypto::Functions::EVP_CIPHER_CTX_free)>;

CipherContext newContext() {
    CipherContext context(ssl().EVP_CIPHER_CTX_new(), ssl().EVP_CIPHER_CTX_free);
    if (!context)
        throw std::bad_alloc();
    return context;
}

void requireKey(const SecretKey &key) {
    if (key.size() != keyBytes)
        throw std::invalid_argument("AES-256-GCM needs a 32-byte key");
}

void check(int result, const char *step) {
    if (result != 1)
        throw std::runtime_error(std::string("AES-256-GCM failed: ") + step);
}

auto *bytesOf(QByteArray &bytes) {
    return reinterpret_cast<unsigned char *>(bytes.data());
}

} // namespace

namespace VaultCrypto {

Sealed sealInPlace(const SecretKey &key, QByteArray text) {
    // Zeroed here only on failure; on success the text has become the cipher text.
    auto wipe = wipeOnExit(text);
    requireKey(key);
    if (text.size() > INT_MAX - tagBytes)
        throw std::length_error("Payload too large");

    Sealed sealed{randomBytes(nonceBytes), {}, QByteArray(tagBytes, Qt::Uninitialized)};
    const auto context = newContext();
    check(ssl().EVP_EncryptInit_ex2(context.get(), aes256Gcm(), key.data(), bytesOf(sealed.nonce),
                                    nullptr),
          "init");
    int written = 0;
    if (!text.isEmpty())
        check(ssl().EVP_EncryptUpdate(context.get(), bytesOf(text), &written, bytesOf(text),
                                      int(text.size())),
              "encrypt");
    int finalWritten = 0;
    check(ssl().EVP_EncryptFinal_ex(context.get(), bytesOf(text) + written, &finalWritten),
          "finish");
    check(ssl().EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_GET_TAG, tagBytes,
                                    sealed.mac.data()),
          "tag");
    wipe.dismiss();
    sealed.cipherText = std::move(text);
    return sealed;
}

Sealed seal(const SecretKey &key, const QString &text) {
    return sealInPlace(key, text.toUtf8());
}

QByteArray openInPlace(const SecretKey &key, Sealed sealed) {
    requireKey(key);
    if (sealed.mac.size() != tagBytes)
        throw FormatError("Vault file: \"mac\" must be 16 bytes");
    if (sealed.nonce.isEmpty())
        throw FormatError("Vault file: \"nonce\" is empty");
    if (sealed.cipherText.size() > INT_MAX - tagBytes)
        throw std::length_error("Payload too large");

    const auto context = newContext();
    check(ssl().EVP_DecryptInit_ex2(context.get(), aes256Gcm(), nullptr, nullptr, nullptr), "init");
    if (ssl().EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_SET_IVLEN, int(sealed.nonce.size()),
                                  nullptr) != 1)
        throw FormatError("Vault file: unsupported nonce length");
    check(ssl().EVP_DecryptInit_ex2(context.get(), nullptr, key.data(), bytesOf(sealed.nonce),
                                    nullptr),
          "init");

    QByteArray text = std::move(sealed.cipherText);
    // A shared cipher text is copied here, once; the copy becomes the text.
    unsigned char *bytes = bytesOf(text);
    // Text that did not verify may still be the payload, altered: it is zeroed as well.
    auto wipe = wipeOnExit(text);
    int written = 0;
    if (!text.isEmpty())
        check(ssl().EVP_DecryptUpdate(context.get(), bytes, &written, bytes, int(text.size())),
              "decrypt");
    check(ssl().EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_SET_TAG, tagBytes,
                                    sealed.mac.data()),
          "tag");
    int finalWritten = 0;
    if (ssl().EVP_DecryptFinal_ex(context.get(), bytes + written, &finalWritten) != 1)
        throw WrongPasswordException();
    wipe.dismiss();
    return text;
}

QString open(const SecretKey &key, const Sealed &sealed) {
    QByteArray plain = openInPlace(key, sealed);
    const auto wipe = wipeOnExit(plain);
    // Strict: a byte-order mark stays part of the text and malformed input is an error.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                       QStringConverter::Flag::Stateless);
    QString text = decoder.decode(plain);
    if (decoder.hasError())
        throw FormatError("Vault payload is not valid UTF-8");
    return text;
}

void prepareOpen() {
    // Not awaited: an open that comes first waits for the one fetch.
    detail::startOnWorker([] { aes256Gcm(); });
}

} // namespace VaultCrypto

namespace detail {

void releaseCryptoThreadState() {
    // A thread that never used the library leaves it unloaded.
    if (const libcrypto::Functions *loaded = libcrypto::ifLoaded())
        loaded->OPENSSL_thread_stop();
}

} // namespace detail

} // namespace sepal
