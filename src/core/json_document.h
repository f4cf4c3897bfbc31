#pragma once

#include <QByteArray>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>

#include <string>

namespace sepal {

// Parses a whole file strictly (UTF-8, one JSON value, no NaN or comments) and requires an
// object at the top. `what` names the file in the FormatError messages ("Vault file").
rapidjson::Document parseJsonObject(const QByteArray &bytes, const std::string &what);

inline QByteArray toByteArray(const rapidjson::StringBuffer &buffer) {
    return QByteArray(buffer.GetString(), qsizetype(buffer.GetSize()));
}

} // namespace sepal
