#include "ui/screens/entry_editor.h"

namespace sepal {

QCoro::Task<std::optional<Entry>> showEntryEditor(QWidget *, std::optional<Entry>) {
    co_return std::nullopt;
}

} // namespace sepal
