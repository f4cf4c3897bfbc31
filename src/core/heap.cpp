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

void keepFreeHeap(bool keep) {
#ifdef __GLIBC__
    // The allocator's own limits, fixed: it would otherwise raise them with every large block
    // freed and keep up to 64 MiB at the end of each arena.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, keep ? 64 << 20 : 128 << 10);
#else
    Q_UNUSED(keep);
#endif
}

void limitHeapArenas() {
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 2);
#endif
}

} // namespace sepal
