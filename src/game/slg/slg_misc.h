// Battle random streams and small helpers. Only what the battle field asks
// of it is here so far.
#pragma once
#include "zu/zu_types.h"

// 0..max-1 from random stream `type` (no streams yet: 0).
int SlgRand(int type, int max);
// Index of the lowest set bit, 64 for 0.
int SlgTzc_ULong(u64 d);
// The opposite grid direction, -1 for other values.
int SlgMisc_GetReverseDir(int dir);
