// Fast float math: a cheap arctangent and a four-lane polynomial sine.
#pragma once
#include "zu/zu_types.h"

// Approximate atan2 in radians, built from
// a / (1 + 0.279296875 a^2) with the half-turn taken as 3.140625.
float zuAtan2fFast(float y, float x);
// Sines of the four floats packed in one quadword (lanes x, y, z, w), by an
// odd polynomial of degree 13 with no range reduction: good on -pi..pi.
u_long128 zuSinfQ(u_long128 r);
