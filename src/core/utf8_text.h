#pragma once

#include <QString>
#include <QStringDecoder>

#include <string_view>

namespace sepal {

// Stored UTF-8 as a QString, all of it: QString::fromUtf8 drops a leading byte order mark, which
// in a stored text (a title, a password) is part of the text and must survive a save and a read.
inline QString textFromUtf8(std::string_view utf8) {
    if (!utf8.starts_with("\xEF\xBB\xBF"))
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

} // namespace sepal
