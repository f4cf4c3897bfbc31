#pragma once

namespace sepal {

// Hands the heap's free pages back to the system. An unlock, a save and a lock each free tens of
// megabytes for a large vault; without this the resident size stays at its highest point.
void releaseFreeHeap();

} // namespace sepal
