#include "wipe_later.h"

#include <QMutex>
#include <QThreadPool>

namespace sepal {

namespace {

QMutex &oneWipeAtATime() {
    static QMutex mutex;
    return mutex;
}

} // namespace

void wipeLater(std::function<void()> wipe) {
    QThreadPool::globalInstance()->start([wipe = std::move(wipe)] {
        const QMutexLocker alone(&oneWipeAtATime());
        wipe();
    });
}

void wipeEntriesLater(QList<Entry> entries) {
    if (entries.isEmpty())
        return;
    wipeLater([entries = std::move(entries)]() mutable { wipeEntries(entries); });
}

} // namespace sepal
