#include "wipe_later.h"

#include "heap.h"

#include <QMutex>

#include <deque>
#include <utility>

namespace sepal {

namespace {

// The jobs in the order given, one after another, on one pool thread at a time.
struct WipeQueue {
    QMutex mutex;
    std::deque<std::function<void()>> jobs;
    bool running = false;
};

WipeQueue &wipeQueue() {
    static WipeQueue queue;
    return queue;
}

void runQueuedWipes() {
    WipeQueue &queue = wipeQueue();
    for (;;) {
        std::function<void()> job;
        {
            const QMutexLocker locked(&queue.mutex);
            if (queue.jobs.empty()) {
                queue.running = false;
                break;
            }
            job = std::move(queue.jobs.front());
            queue.jobs.pop_front();
        }
        // What the job holds is freed at the end of this turn, before the next job starts.
        job();
    }
    wipesDone();
}

} // namespace

void wipeLater(std::function<void()> wipe) {
    WipeQueue &queue = wipeQueue();
    {
        const QMutexLocker locked(&queue.mutex);
        queue.jobs.push_back(std::move(wipe));
        if (std::exchange(queue.running, true))
            return;
    }
    QThreadPool::globalInstance()->start(runQueuedWipes);
}

void wipeEntriesLater(QList<Entry> entries) {
    if (entries.isEmpty())
        return;
    wipeLater([entries = std::move(entries)]() mutable { wipeEntries(entries); });
}

} // namespace sepal
