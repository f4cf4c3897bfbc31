#pragma once

#include "core/vault_controller.h"

#include <QCoro/QCoroTask>

class QWidget;

namespace sepal {

// Leads through importing a CSV export; completes when the dialog closes.
QCoro::Task<> showImportDialog(QWidget *context, VaultController &controller);

} // namespace sepal
