#pragma once

#include <QCoro/QCoroTask>

class QWidget;

namespace sepal {

inline constexpr char aboutDescription[] =
    "Gratis untuk dipakai. Semua data dienkripsi dan disimpan hanya di perangkat ini; sepal "
    "tidak punya server dan tidak mengumpulkan data.";

// The About dialog; completes when it has closed.
QCoro::Task<> showAbout(QWidget *context);

// The licence page over the window: the product, the maker's notice and the licence of every
// component the program contains. Completes when it has closed.
QCoro::Task<> showLicenses(QWidget *context);

} // namespace sepal
