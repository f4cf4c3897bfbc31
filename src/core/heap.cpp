#include "heap.h"

#include "wipe_later.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifndef Q_OS_WIN
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace sepal {

namespace {

std::atomic<bool> trimAfterWipes = false;
// -1 until the program manages its heap: a process that never asked keeps the allocator's own.
std::atomic<int> keptWanted = -1;
std::atomic<int> keptHolds = 0;
// About what an unlock reads while its key is derived: a file of up to a quarter of 64 MiB.
constexpr std::size_t keptRoom = 16 << 20;

void applyHeapLimits() {
#ifdef __GLIBC__
    if (keptWanted < 0)
        return;
    const bool keep = keptWanted > 0 || keptHolds > 0;
    // The allocator's own limits, fixed: it would otherwise raise them with every large block
    // freed and keep up to 64 MiB at the end of each arena.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, keep ? 64 << 20 : 128 << 10);
    trimAfterWipes = !keep;
#endif
}

} // namespace

void releaseFreeHeap() {
#ifdef __GLIBC__
    // On a pool thread: walking a large heap takes a few milliseconds that the screen should not
    // wait for. After the wipes queued before it, or what they free would stay resident.
    wipeLater([] { malloc_trim(0); });
#endif
}

void keepFreeHeap(bool keep) {
    keptWanted = keep ? 1 : 0;
    applyHeapLimits();
}

HeapKept::HeapKept() {
    ++keptHolds;
    applyHeapLimits();
#ifdef __GLIBC__
    // Room at the end of the main heap now, while growing it is quick, for what is read meanwhile.
    if (keptWanted >= 0)
        std::free(std::malloc(keptRoom));
#endif
}

HeapKept::~HeapKept() {
    --keptHolds;
    applyHeapLimits();
}

void wipesDone() {
#ifdef __GLIBC__
    if (trimAfterWipes)
        malloc_trim(0);
#endif
}

void limitHeapArenas() {
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 2);
#endif
}

void readyThreadHeap(std::size_t bytes) {
#ifdef __GLIBC__
    // Below the allocator's smallest threshold for blocks of their own, so they come from the
    // arena; freed, they give the arena's end back, which leaves it ready to grow again without a
    // system call for each page.
    constexpr std::size_t step = 64 << 10;
    std::vector<void *> blocks;
    blocks.reserve(bytes / step + 1);
    for (std::size_t readied = 0; readied < bytes; readied += step)
        blocks.push_back(std::malloc(step));
    // In order, so that each merges with the one before and only the last meets the arena's end:
    // one trim instead of one for each.
    for (void *block : blocks)
        std::free(block);
#else
    Q_UNUSED(bytes);
#endif
}

void releaseZeroedPages(char *begin, char *end) {
#ifdef Q_OS_WIN
    Q_UNUSED(begin);
    Q_UNUSED(end);
#else
    static const auto pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
    // Offsets from the block's own pointers rather than pointers made from numbers.
    const auto intoPage = [](const char *at) {
        return std::size_t(reinterpret_cast<std::uintptr_t>(at) % pageSize);
    };
    const auto length = std::size_t(end - begin);
    const std::size_t head = (pageSize - intoPage(begin)) % pageSize;
    const std::size_t tail = intoPage(end);
    // Only pages wholly inside: the allocator's own words before the block stay where they are.
    if (head + tail < length)
        madvise(begin + head, length - head - tail, MADV_DONTNEED);
#endif
}

} // namespace sepal
