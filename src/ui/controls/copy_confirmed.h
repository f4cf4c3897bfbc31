#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace sepal {

// Copies `value` through the clipboard guard, then shows `confirmation` as a toast over
// `context`'s screen. A copy that fails says nothing, and a context gone meanwhile is left alone.
QCoro::Task<> copyConfirmed(QWidget *context, QString value, QString confirmation);

} // namespace sepal
