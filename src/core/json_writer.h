#pragma once

#include "secret_text.h"

#include <rapidjson/writer.h>

namespace sepal {

// Writes into a buffer that zeroes its memory as it grows and when it goes: payloads hold secrets.
using JsonWriter = rapidjson::Writer<SecretText>;

} // namespace sepal
