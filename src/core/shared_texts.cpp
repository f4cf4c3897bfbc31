#include "shared_texts.h"

#include <QAnyStringView>
#include <QUtf8StringView>

namespace sepal {

QString SharedTexts::text(std::string_view utf8) {
    // An empty text stays as a text of its own would be.
    if (utf8.empty())
        return QString::fromUtf8(utf8.data(), 0);
    const std::size_t hash = std::hash<std::string_view>{}(utf8);
    const QUtf8StringView bytes(utf8.data(), qsizetype(utf8.size()));
    const auto [first, last] = _texts.equal_range(hash);
    for (auto it = first; it != last; ++it)
        if (QAnyStringView::equal(bytes, it->second))
            return it->second;
    return _texts.emplace(hash, QString::fromUtf8(utf8.data(), qsizetype(utf8.size())))->second;
}

} // namespace sepal
