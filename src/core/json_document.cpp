#include "json_document.h"

#include "crypto.h"

#include <QStringDecoder>

#include <algorithm>

namespace sepal {

namespace {

bool isStrictUtf8(const QByteArray &bytes) {
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; }))
        return true;
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                       QStringConverter::Flag::Stateless);
    // decode() is lazy: only the conversion to QString runs the decoder.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

rapidjson::Document parseJsonObject(const QByteArray &bytes, const std::string &what) {
    if (!isStrictUtf8(bytes))
        throw FormatError(what + " is not valid UTF-8");
    // RapidJSON reads a NUL byte as the end of the input and would ignore what follows it; JSON
    // allows none anywhere. The encoding is checked above, so the parser need not check it again.
    rapidjson::Document document;
    if (bytes.contains('\0') ||
        document.Parse<rapidjson::kParseIterativeFlag>(bytes.constData(), std::size_t(bytes.size()))
            .HasParseError())
        throw FormatError(what + " is not valid JSON");
    if (!document.IsObject())
        throw FormatError(what + " is not a JSON object");
    return document;
}

} // namespace sepal
