#pragma once

#include <QString>

#include <cstddef>
#include <string_view>
#include <unordered_map>

namespace sepal {

// One QString for each distinct text read: a vault repeats the same user name or website over many
// entries, and each repeat then shares one block. It holds references, no text of its own; clear
// it before the texts it handed out are wiped, or they are not their last holder.
class SharedTexts final {
public:
    // The text of these UTF-8 bytes, the same one as for equal bytes before.
    QString text(std::string_view utf8);
    void clear() { _texts.clear(); }

private:
    std::unordered_multimap<std::size_t, QString> _texts;
};

} // namespace sepal
