// Integer math: angles of 4096 units per turn with sines scaled by 16384,
// integer arctangent and square root, packed-BCD helpers.
#pragma once
#include "zu/zu_types.h"

extern const s16 zu_sintbl[2048];    // floor(16384 sin(i pi / 2048)), first half turn
extern const s16 zu_atan2tbl[257];   // floor(atan(i / 256) 2048 / pi)

// zuSin and zuCos read from the table inline, for effect kernels that take
// several a particle and must not pay a call for each (the calls stay
// functions: tests wrap them). Only the first half turn is tabled; the
// second is its negation.
inline int zuSinTab(int x) {
    const int v = zu_sintbl[x & 0x7FF];
    return (x & 0x800) ? -v : v;
}
// Unsigned addition so that an angle near INT_MAX wraps like the console's.
inline int zuCosTab(int x) { return zuSinTab(static_cast<int>(static_cast<u_int>(x) + 0x400u)); }
int zuSin(int x);
int zuCos(int x);
// Angle of (x, y) in 0..4095, from +x towards +y; 0 for (0, 0).
int zuAtan2(int y, int x);
u_short zuSqrt(u_int x);
// Sum of two 8-digit packed-BCD numbers, saturating at 0x99999999.
u_int zuAbcd(u_int x, u_int y);
u_int zuInt2Bcd(u_int i);
u_int zuBcd2Int(u_int bcd);
