#pragma once

#include <QString>

#include <cstddef>
#include <string_view>
#include <vector>

namespace sepal {

// One QString for each distinct text read: a vault repeats the same user name or website over many
// entries, and each repeat then shares one block. It holds references, no text of its own; clear
// it before the texts it handed out are wiped, or they are not their last holder.
class SharedTexts final {
public:
    // The text of these UTF-8 bytes, the same one as for equal bytes before.
    QString text(std::string_view utf8);
    void clear();

private:
    struct Slot {
        std::size_t hash = 0;
        QString text;
    };

    void grow();

    // Open addressing in one block: a lookup touches one slot and the text it compares with.
    std::vector<Slot> _slots;
    std::size_t _used = 0;
};

} // namespace sepal
