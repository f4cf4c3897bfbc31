#pragma once

#include "core/crypto.h"

namespace sepal::cli {

// What `shell` holds between its commands: the key derived once from the master password and
// the parameters it was derived with. The key zeroes itself when the shell ends.
struct Session {
    SecretKey key;
    KdfParams kdf;
    bool secretsFromStdin = false;
};

} // namespace sepal::cli
