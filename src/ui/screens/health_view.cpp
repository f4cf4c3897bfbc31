#include "ui/screens/health_view.h"

namespace sepal {

HealthView::HealthView(VaultController &controller,
                       std::function<void(const QString &id)> openEntry, QWidget *parent)
    : QWidget(parent), _controller(controller), _openEntry(std::move(openEntry)) {}

} // namespace sepal
