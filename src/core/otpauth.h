#pragma once

#include "secret_key.h"
#include "totp.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace sepal {

// What an otpauth://totp/ Key URI says.
struct OtpAuth {
    SecretKey secret;
    QString issuer;
    QString account;
    totp::Algorithm algorithm = totp::Algorithm::sha1;
    int digits = 6;
    int period = 30;
};

namespace otpauth {

inline constexpr int minDigits = 6;
inline constexpr int maxDigits = 8;

// None unless the text is an otpauth://totp/ URI with a non-empty Base32 secret, an algorithm of
// SHA1, SHA256 or SHA512, 6 to 8 digits and a period of at least one second (the last three may
// be left out). The secret is read without copies outside secret memory.
std::optional<OtpAuth> parse(QStringView uri);

// A two-factor secret as a user pastes it or an export holds it, in the form an entry keeps:
// empty stays empty, a URI that parses stays as it is, a bare Base32 secret becomes a URI
// labelled `label`. None for anything else.
std::optional<QString> normalize(QStringView input, QStringView label);

} // namespace otpauth

} // namespace sepal
