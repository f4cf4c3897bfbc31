#pragma once

#include "date_time.h"
#include "secret_key.h"

#include <QString>

#include <optional>

// Time-based one-time passwords (RFC 6238) over HMAC-based ones (RFC 4226).
namespace sepal::totp {

enum class Algorithm { sha1, sha256, sha512 };

// The one-time password of `counter`: `digits` decimal digits, with leading zeros.
QString hotp(const SecretKey &key, quint64 counter, int digits, Algorithm algorithm);

// The time step that `unixSeconds` falls in, counted from the epoch.
quint64 counterAt(qint64 unixSeconds, int period);

// The code of an otpauth URI at a moment, and how long it stays.
struct Code {
    QString digits;
    int secondsLeft = 0;
    int period = 0;
};

// None when the URI does not parse.
std::optional<Code> codeAt(QStringView uri, DateTime now);

// "482 915": two groups, so that the code is read off in two glances.
QString grouped(const QString &digits);

} // namespace sepal::totp
