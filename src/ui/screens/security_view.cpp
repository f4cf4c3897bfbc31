#include "ui/screens/security_view.h"

namespace sepal {

SecurityView::SecurityView(VaultController &controller, QWidget *parent)
    : QWidget(parent), _controller(controller) {}

} // namespace sepal
