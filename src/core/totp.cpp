/*
 * Computes one-time passwords as an HMAC over a counter, with the counter taken from the time.
 * codeAt ties the steps together: it parses the URI, rounds the moment down to seconds, finds the
 * time step and has hotp make the digits. Grouping them for display is a separate step.
 */
#include "totp.h"

#include "libcrypto.h"
#include "otpauth.h"

#include <sodium.h>

#include <array>

namespace sepal::totp {

namespace {

const EVP_MD *digestOf(Algorithm algorithm) {
    switch (algorithm) {
    case Algorithm::sha256:
        return libcrypto::functions().EVP_sha256();
    case Algorithm::sha512:
        return libcrypto::functions().EVP_sha512();
    case Algorithm::sha1:
        break;
    }
    // After the switch, so that a value outside the enumeration also gets a digest.
    return libcrypto::functions().EVP_sha1();
}

// Division in C++ rounds toward zero, which would put second -1 into step 0 of a 30-second period;
// here it gives -1. The divisor must be positive.
qint64 floorDiv(qint64 value, qint64 divisor) {
    const qint64 quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

} // namespace

QString hotp(const SecretKey &key, quint64 counter, int digits, Algorithm algorithm) {
    std::array<unsigned char, 8> message{};
    // Writes the counter with its highest byte first: 1 becomes seven zero bytes and then 1.
    for (int i = 7; i >= 0; --i) {
        message[std::size_t(i)] = static_cast<unsigned char>(counter & 0xff);
        counter >>= 8;
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
    unsigned int macSize = 0;
    // An empty key has a null data pointer; HMAC gets this valid address with length 0 instead.
    const unsigned char empty = 0;
    libcrypto::functions().HMAC(digestOf(algorithm), key.empty() ? &empty : key.data(),
                                int(key.size()), message.data(), message.size(), mac.data(),
                                &macSize);
    // Dynamic truncation: four bytes from where the last byte's low nibble points.
    const std::size_t offset = mac[macSize - 1] & 0x0f;
    // The offset is at most 15, so the last byte read is 18, inside even SHA-1's 20 bytes. Masking
    // the top bit leaves a 31-bit number.
    quint32 value = (quint32(mac[offset] & 0x7f) << 24) | (quint32(mac[offset + 1]) << 16) |
                    (quint32(mac[offset + 2]) << 8) | quint32(mac[offset + 3]);
    sodium_memzero(mac.data(), mac.size());
    // Powers of ten fit into 32 bits up to 9 digits.
    quint32 modulus = 1;
    for (int i = 0; i < digits; ++i)
        modulus *= 10;
    QString code = QString::number(value % modulus).rightJustified(digits, u'0');
    sodium_memzero(&value, sizeof value);
    return code;
}

quint64 counterAt(qint64 unixSeconds, int period) {
    return quint64(floorDiv(unixSeconds, period));
}

std::optional<Code> codeAt(QStringView uri, DateTime now) {
    const std::optional<OtpAuth> parsed = otpauth::parse(uri);
    if (!parsed)
        return std::nullopt;
    const qint64 seconds = floorDiv(now.usecsSinceEpoch(), 1'000'000);
    // With a period of 30, second 95 is 5 into its step and leaves 25. The remainder runs from the
    // full period down to 1, never 0.
    const qint64 intoPeriod = seconds - floorDiv(seconds, parsed->period) * parsed->period;
    return Code{
        hotp(parsed->secret, counterAt(seconds, parsed->period), parsed->digits, parsed->algorithm),
        int(parsed->period - intoPeriod), parsed->period};
}

QString grouped(const QString &digits) {
    // An odd count puts the extra digit in the second group: 7 digits split into 3 and 4.
    const qsizetype half = digits.size() / 2;
    return digits.left(half) + u' ' + digits.mid(half);
}

} // namespace sepal::totp
