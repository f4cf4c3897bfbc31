#include "ui/screens/entry_detail.h"

namespace sepal {

EntryDetail::EntryDetail(VaultController &controller, std::function<void()> onDeleted,
                         QWidget *parent)
    : QWidget(parent), _controller(controller), _onDeleted(std::move(onDeleted)) {}

void EntryDetail::setEntry(const Entry &) {}

} // namespace sepal
