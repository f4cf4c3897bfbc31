#pragma once

#include "date_time.h"
#include "entry.h"
#include "format_error.h"
#include "secret_text.h"

#include <QByteArray>
#include <QList>

namespace sepal {

// What the sealed part of the vault file holds.
struct VaultPayload {
    UnlockSettings settings;
    QList<Entry> entries;
};

// Reads the decrypted payload (UTF-8 JSON) with the same strict reader as the vault file, in place,
// and zeroes the text; FormatError when it is not a valid payload.
VaultPayload readPayload(QByteArray utf8);

// The payload as compact JSON in the fixed key order, into a buffer that zeroes its memory.
void writePayload(SecretText &buffer, const QList<Entry> &entries, const UnlockSettings &settings,
                  const DateTime &savedAt);

} // namespace sepal
