#pragma once

#include "core/vault_controller.h"

#include <QCoro/QCoroTask>

class QWidget;

namespace sepal {

// Sets a first PIN or replaces the stored one; completes when the dialog closes.
QCoro::Task<> showPinDialog(QWidget *context, VaultController &controller);

} // namespace sepal
