#include "heap.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace sepal {

void releaseFreeHeap() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace sepal
