#pragma once

#include "secret_key.h"

#include <QString>
#include <QStringView>

#include <optional>

// RFC 4648 Base32, as two-factor secrets are written.
namespace sepal::base32 {

// The bytes of `text`, into secret memory. Upper and lower case are one, blanks anywhere are
// skipped, the "=" padding may be left out but must be complete and last when it is there. None
// for any other character and for a length no encoding gives.
std::optional<SecretKey> decode(QStringView text);

// The same text in its plain form (upper case, no blanks, no padding), or none when it does not
// decode.
std::optional<QString> normalize(QStringView text);

} // namespace sepal::base32
