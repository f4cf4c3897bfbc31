#include "ui/screens/import_dialog.h"

namespace sepal {

QCoro::Task<> showImportDialog(QWidget *, VaultController &) { co_return; }

} // namespace sepal
