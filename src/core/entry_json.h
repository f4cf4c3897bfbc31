#pragma once

#include "entry.h"
#include "format_error.h"
#include "json_writer.h"
#include "shared_texts.h"

#include <rapidjson/document.h>

// The payload's JSON form of the records, in their fixed key order.
namespace sepal::entry_json {

// FormatError when the object is not a valid record. With `shared`, the title, user name and
// website are taken from it, so repeats across entries share one text.
PasswordHistory readHistory(const rapidjson::Value &object);
Entry readEntry(const rapidjson::Value &object, SharedTexts *shared = nullptr);
// A missing or null value gives the defaults.
UnlockSettings readSettings(const rapidjson::Value *value);

void write(JsonWriter &writer, const PasswordHistory &history);
void write(JsonWriter &writer, const Entry &entry);
void write(JsonWriter &writer, const UnlockSettings &settings);

} // namespace sepal::entry_json
