#pragma once

#include "crypto.h"

#include <QByteArray>

namespace sepal::argon2id {

inline constexpr int keyBytes = 32;

// FormatError for parameters that no Argon2id implementation accepts.
void checkParams(const KdfParams &params);

// libsodium's Argon2id: one lane and a 16-byte salt only (what sepal itself writes).
SecretKey deriveWithSodium(const QByteArray &password, const KdfParams &params);

// The reference library: any parameters RFC 9106 allows.
SecretKey deriveWithReference(const QByteArray &password, const KdfParams &params);

} // namespace sepal::argon2id
