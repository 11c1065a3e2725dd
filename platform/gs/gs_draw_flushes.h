// How often the GS drawing's queue was drawn, and why (with worker threads).
#pragma once
#include <cstdint>

// Flushes of a non-empty queue since start-up, by what asked for them: a
// transfer's rectangle, a CLUT load, a primitive meeting the queue's pages
// or one drawn alone after it, a full queue, anything else (local memory or
// pixels read, a switch changed); `banded` of them went to the workers, the
// rest were small enough for the caller alone; `partial` of them drew only
// the tiles whose rows write the pages a transfer or CLUT load touches.
struct GsDrawFlushCounts {
    uint64_t total, transfer, clut, hazard, alone, full, other, banded, partial;
};
GsDrawFlushCounts GsDrawFlushCount();
