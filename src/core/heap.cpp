#include "heap.h"

#include <QThreadPool>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace sepal {

void releaseFreeHeap() {
#ifdef __GLIBC__
    // On a pool thread: walking a large heap takes a few milliseconds that the screen should not
    // wait for.
    QThreadPool::globalInstance()->start([] { malloc_trim(0); });
#endif
}

} // namespace sepal
