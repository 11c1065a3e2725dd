// How far the binders of map elements (lights, event points, map elements,
// grid, hits, cameras, sound entries, emitters) may read an element, and
// their one form of refusal. An element inside a registered archive is held
// to its entry; a loose host file the map scene read to the file's real size,
// whatever its header claims; any other block (one made in memory) to `own`,
// the size its own header gives.
#pragma once
#include "zu/zu_types.h"

u32 gMapElementLimit(const void* data, u32 own);
// `own` read from the 4 bytes at `offset` of the element (a signed size; 0
// when negative), then the limit as above.
u32 gMapElementLimitAt(const void* data, u32 offset);

// Prints "FUNC: WHAT in entry N (SIZE bytes) refused: WHY" on the console
// output ("in a loose file" or "in memory" for the others); WHY is a printf
// format with its arguments.
void gMapElementRefuse(const char* func, const char* what, const void* data, u32 size, const char* why, ...)
    __attribute__((format(printf, 5, 6)));
