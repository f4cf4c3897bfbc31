#pragma once

#include "core/json_writer.h"

#include <QString>

#include <optional>

namespace sepal::cli {

// Compact JSON on standard output, one document per command, ended by a line feed. Its buffer
// zeroes its memory, since `show --field password --json` puts a secret in it.
class JsonOutput {
public:
    JsonOutput() : _writer(_buffer) {}
    JsonOutput(const JsonOutput &) = delete;
    JsonOutput &operator=(const JsonOutput &) = delete;

    JsonOutput &beginObject();
    JsonOutput &endObject();
    JsonOutput &beginArray();
    JsonOutput &endArray();
    JsonOutput &key(const char *name);
    JsonOutput &string(const QString &text);
    JsonOutput &number(qint64 value);
    JsonOutput &boolean(bool value);
    JsonOutput &optionalNumber(const std::optional<int> &value);

    void print();

private:
    SecretText _buffer;
    JsonWriter _writer;
};

} // namespace sepal::cli
