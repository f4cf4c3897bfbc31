#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace sepal {

// Asks to confirm a deletion: true for "Hapus"; false for "Batal", Escape or a click outside.
QCoro::Task<bool> confirm(QWidget *context, QString message, QString title);

} // namespace sepal
