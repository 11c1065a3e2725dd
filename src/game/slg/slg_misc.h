// Battle random streams and small helpers: stream 0 serves level-up growth,
// stream 1 every draw decided in battle, so neither depends on how often the
// rest of the game draws. Only what the battle field asks of it is here so
// far.
#pragma once
#include "zu/zu_types.h"

void SlgInitRand(int type, u_int seed);
// An integer from 0 to max - 1 from stream `type` (0 for max 0 or less, the
// stream still stepping); max / 2 in average mode, without a draw.
int SlgRand(int type, int max);
// A float from 0 to max from stream `type`.
float SlgRandF(int type, float max);
void SlgRand_SetAverageMode(int onoff);
// Index of the lowest set bit, 64 for 0.
int SlgTzc_ULong(u64 d);
// Index of the lowest set bit, 32 for 0.
int SlgTzc_UInt(u_int d);
// The battle's stand-in for the C library's rand: 0 to 32,767 from one
// engine-owned generator, so that runs stay deterministic; tests seed it.
int SlgMisc_CRand();
void SlgMisc_CSrand(u_int seed);
// The opposite grid direction, -1 for other values.
int SlgMisc_GetReverseDir(int dir);
// `size` rounded up to a multiple of 16.
int SlgMisc_SizeAlign16(int size);

// A record table in archive entry `entry`: a head of `head_size` bytes, then
// `count` records `stride` bytes apart, each at least `record_size` bytes and
// aligned to `record_align` (so the stride is a multiple of it); `shape` reads
// count and stride from the head. The entry's data when the head and every
// record lie inside the entry, aligned; else null, with one report
// "WHO: NAME ENTRY: ..." on the console output (only while `*reported` is 0,
// which the report then sets, when a flag is given: for a table looked up on
// every read). Null without a report when no registered archive holds the
// entry.
const void* SlgMisc_FindRecordTable(u_int entry, u32 head_size, u32 record_size, u32 record_align,
                                    void (*shape)(const void* head, int* count, int* stride), const char* who,
                                    const char* name, int* reported = nullptr);
