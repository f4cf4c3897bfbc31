#include "ui/controls/copy_confirmed.h"

#include "core/clipboard_guard.h"
#include "ui/controls/toast.h"

#include <QPointer>
#include <QWidget>

namespace sepal {

QCoro::Task<> copyConfirmed(QWidget *context, QString value, QString confirmation) {
    QPointer<QWidget> self = context;
    try {
        // Awaited by name: g++ 12 can destroy a temporary of the awaited expression twice.
        QCoro::Task<> copy = ClipboardGuard::copy(value);
        co_await copy;
    } catch (const std::exception &) {
        // The guard keeps its earlier record; a failed copy is not confirmed.
        co_return;
    }
    if (self)
        showToast(self, confirmation);
}

} // namespace sepal
