#pragma once

#include <cstddef>

namespace sepal {

// Hands the heap's free pages back to the system. An unlock, a save and a lock each free tens of
// megabytes for a large vault; without this the resident size stays at its highest point. Runs
// after the wipes already queued (wipe_later.h), which free most of it.
void releaseFreeHeap();

// While a vault is open, the large buffers that a save frees are kept for the next save; while it
// is locked, every arena hands its free tail back as soon as it is freed. releaseFreeHeap cannot
// do that for the arenas of pool threads, where an unlock's texts are made. While it is locked,
// the heap is also trimmed whenever the wipes run out (wipesDone).
void keepFreeHeap(bool keep);

// Keeps freed heap while it lives, whatever keepFreeHeap asked, and readies room at the main heap's
// end. An unlock holds one: the key derivation maps and fills its memory first, and while it does
// the kernel lets no thread grow or shrink its heap; a pool thread doing so then would hold the
// heap's lock, which the screen's thread needs, for as long.
class HeapKept final {
public:
    HeapKept();
    ~HeapKept();
    HeapKept(const HeapKept &) = delete;
    HeapKept &operator=(const HeapKept &) = delete;
};

// Called by the wipe queue on its pool thread when no wipe is left: a copy of the texts that a
// worker let go only after the lock's own trim (a judging or search texts still being made) is
// freed by a later wipe, which would otherwise stay resident until the next unlock and lock.
void wipesDone();

// Pool threads each get a heap arena of their own by default (up to eight per core), and each
// arena keeps what an unlock freed there: the resident size after a lock then steps up with every
// thread that did vault work. Two arenas are shared by all threads instead. Call before the pool
// threads start.
void limitHeapArenas();

// Readies about `bytes` of the calling thread's heap at once, for a pool thread about to allocate
// that much in small blocks. A pool thread's arena otherwise grows a page at a time, each step a
// system call that holds up the page faults of every other thread of the process. The memory is
// handed back at once; what stays is the arena's readiness to use it.
void readyThreadHeap(std::size_t bytes);

// The whole pages inside [begin, end), which the caller has zeroed, go back to the system while
// the block stays allocated: they cost no memory until written again, and read as zero. For a large
// buffer that is done with from its start on while its end is still in use.
void releaseZeroedPages(char *begin, char *end);

} // namespace sepal
