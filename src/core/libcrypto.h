#pragma once

// OpenSSL's libcrypto, which the Linux program loads on first use rather than at start: linked,
// loading it would cost every start about 2 ms before main(), and nothing needs it before
// a vault is opened, saved or shows a one-time code. The Windows build links it statically,
// which costs the start nothing; there the functions are the linked ones.

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace sepal::libcrypto {

// Every function of libcrypto that sepal calls.
#define SEPAL_LIBCRYPTO_FUNCTIONS(X)                                                               \
    X(EVP_CIPHER_fetch)                                                                            \
    X(EVP_CIPHER_free)                                                                             \
    X(EVP_CIPHER_CTX_new)                                                                          \
    X(EVP_CIPHER_CTX_free)                                                                         \
    X(EVP_CIPHER_CTX_ctrl)                                                                         \
    X(EVP_EncryptInit_ex2)                                                                         \
    X(EVP_EncryptUpdate)                                                                           \
    X(EVP_EncryptFinal_ex)                                                                         \
    X(EVP_DecryptInit_ex2)                                                                         \
    X(EVP_DecryptUpdate)                                                                           \
    X(EVP_DecryptFinal_ex)                                                                         \
    X(EVP_EncodeBlock)                                                                             \
    X(EVP_sha1)                                                                                    \
    X(EVP_sha256)                                                                                  \
    X(EVP_sha512)                                                                                  \
    X(HMAC)                                                                                        \
    X(OPENSSL_thread_stop)

struct Functions {
#define SEPAL_LIBCRYPTO_POINTER(name) decltype(&::name) name = nullptr;
    SEPAL_LIBCRYPTO_FUNCTIONS(SEPAL_LIBCRYPTO_POINTER)
#undef SEPAL_LIBCRYPTO_POINTER
};

// The library's functions, loaded on the first call from any thread; std::runtime_error when
// the library or one of them is missing.
const Functions &functions();

// The functions when the library is loaded already, else null: for what only matters once it
// has been used.
const Functions *ifLoaded();

} // namespace sepal::libcrypto
