#pragma once

#include "entry.h"

#include <QList>
#include <QThreadPool>

#include <functional>

namespace sepal {

// Zeroing and freeing the texts of a large vault takes longer than a frame, so it runs on a pool
// thread. Such jobs run one after another in the order given: a text is zeroed only by its last
// holder, and two lists that share texts, let go at the same time on two threads, could each see
// the other still holding them and neither would zero them; and a job queued after them (the
// heap's trim) finds all they freed. QThreadPool::globalInstance()->waitForDone() waits for them.
void wipeLater(std::function<void()> wipe);

// wipeEntries on a pool thread; the list is taken from the caller at once.
void wipeEntriesLater(QList<Entry> entries);

// Lets go of `value` on a pool thread: freeing a large vault's report or memo takes milliseconds
// that the screen should not wait for. Only for what holds no secret, or zeroes it when destroyed.
template <typename T> void releaseLater(T value) {
    wipeLater([value = std::move(value)]() mutable { const T gone = std::move(value); });
}

} // namespace sepal
