#pragma once

#include "entry.h"
#include "format_error.h"
#include "json_writer.h"

#include <rapidjson/document.h>

// The payload's JSON form of the records, in their fixed key order.
namespace sepal::entry_json {

// FormatError when the object is not a valid record.
PasswordHistory readHistory(const rapidjson::Value &object);
Entry readEntry(const rapidjson::Value &object);
// A missing or null value gives the defaults.
UnlockSettings readSettings(const rapidjson::Value *value);

void write(JsonWriter &writer, const PasswordHistory &history);
void write(JsonWriter &writer, const Entry &entry);
void write(JsonWriter &writer, const UnlockSettings &settings);

} // namespace sepal::entry_json
