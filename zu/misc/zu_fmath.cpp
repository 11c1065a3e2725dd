/*
 * Fast float approximations: a rational arctangent placed in its quadrant by sign bits, and an odd
 * polynomial sine, without range reduction, run over four packed floats.
 */
#include "zu/misc/zu_fmath.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

// The sine coefficients, by bit pattern as the vector unit code loads them.
constexpr float c3 = std::bit_cast<float>(0xBE2AAAABu);    // -1/6
constexpr float c5 = std::bit_cast<float>(0x3C088889u);    // 1/120
constexpr float c7 = std::bit_cast<float>(0xB9500D01u);    // -1/5040
constexpr float c9 = std::bit_cast<float>(0x3638EF1Du);    // 1/362880
constexpr float c11 = std::bit_cast<float>(0xB2D72F34u);
constexpr float c13 = std::bit_cast<float>(0x2F2EC9D3u);

const float kAtanK = 0.279296875f;    // 0x3E8F0000
const float kHalfTurn = 3.140625f;    // 0x40490000
const float kQuarterTurn = 1.5703125f;  // 0x3FC90000

// Angles must arrive already reduced towards zero, because the truncated series drifts from sine
// as |x| grows.
float SinPoly(float x) {
    float x2 = x * x;
    float p = x;
    float s = x;
    p = p * x2;
    s = s + c3 * p;
    p = p * x2;
    s = s + c5 * p;
    p = p * x2;
    s = s + c7 * p;
    p = p * x2;
    s = s + c9 * p;
    p = p * x2;
    s = s + c11 * p;
    p = p * x2;
    s = s + c13 * p;
    return s;
}

}  // namespace

float zuAtan2fFast(float y, float x) {
    float r = y / x;
    float a = r < 0.0f ? -r : r;
    // Sign bits, unlike comparisons, tell -0 from +0: y = -0, x = -1 gives q = 3 and -kHalfTurn.
    int q = (std::signbit(y) ? 1 : 0) + (std::signbit(x) ? 2 : 0);
    if (a <= 1.0f) {
        float t = a / (1.0f + kAtanK * a * a);
        // t has lost its sign, so q restores it: y = 1, x = -1 gives 3.1406 - 0.7817, about 2.359.
        switch (q) {
        case 0: return t;
        case 1: return -t;
        case 2: return kHalfTurn - t;
        default: return t - kHalfTurn;
        }
    }
    // u keeps the sign of r, so only the sign of y matters below. With x zero and y nonzero, u is
    // zero.
    float u = 1.0f / r;
    float t = u / (1.0f + kAtanK * u * u);
    return (q == 0 || q == 2) ? kQuarterTurn - t : -kQuarterTurn - t;
}

u_long128 zuSinfQ(u_long128 r) {
    float v[4];
    // Copying avoids aliasing trouble; u_long128 must be 16 bytes to match v.
    std::memcpy(v, &r, sizeof(v));
    for (float& f : v) f = SinPoly(f);
    u_long128 out;
    std::memcpy(&out, v, sizeof(out));
    return out;
}
