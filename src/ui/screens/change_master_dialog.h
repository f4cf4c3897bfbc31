#pragma once

#include "core/vault_controller.h"

#include <QCoro/QCoroTask>

class QWidget;

namespace sepal {

// Changes the master password after checking the current one; completes when the dialog closes.
QCoro::Task<> showChangeMasterDialog(QWidget *context, VaultController &controller);

} // namespace sepal
