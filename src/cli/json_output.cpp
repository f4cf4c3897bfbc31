/*
 * Builds one JSON document through chained calls that write into a self-zeroing buffer, then sends
 * it out with print. Begin and end calls have to pair up, and inside an object a key comes before
 * its value.
 */
#include "json_output.h"
#include "terminal.h"

#include "core/wipe.h"

namespace sepal::cli {

JsonOutput &JsonOutput::beginObject() {
    _writer.StartObject();
    return *this;
}

JsonOutput &JsonOutput::endObject() {
    _writer.EndObject();
    return *this;
}

JsonOutput &JsonOutput::beginArray() {
    _writer.StartArray();
    return *this;
}

JsonOutput &JsonOutput::endArray() {
    _writer.EndArray();
    return *this;
}

JsonOutput &JsonOutput::key(const char *name) {
    _writer.Key(name);
    return *this;
}

// The UTF-8 copy may be a secret, so it is zeroed on return. Its length is passed along, so a null
// character does not end the text early.
JsonOutput &JsonOutput::string(const QString &text) {
    QByteArray utf8 = text.toUtf8();
    auto wipeUtf8 = wipeOnExit(utf8);
    _writer.String(utf8.constData(), rapidjson::SizeType(utf8.size()));
    return *this;
}

JsonOutput &JsonOutput::number(qint64 value) {
    _writer.Int64(value);
    return *this;
}

JsonOutput &JsonOutput::boolean(bool value) {
    _writer.Bool(value);
    return *this;
}

// No value is written as null, which keeps the key in place.
JsonOutput &JsonOutput::optionalNumber(const std::optional<int> &value) {
    if (value)
        _writer.Int(*value);
    else
        _writer.Null();
    return *this;
}

void JsonOutput::print() {
    _buffer.Put('\n');
    printOutBytes(_buffer.view());
}

} // namespace sepal::cli
