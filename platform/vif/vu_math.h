// Float/integer conversions of the vector units.
//
// FTOIn truncates toward zero after scaling by 2^n and saturates to the 32-bit
// range, as the unit does; ITOFn is the inverse scaling. The host has infinities
// and NaNs where the unit has none: infinities saturate like large values, and a
// NaN converts as the largest value of its sign.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>

inline int32_t VuFtoiScaled(float f, float scale) {
    // Scaling by a power of two is exact (an overflow becomes an infinity,
    // which saturates below).
    float v = f * scale;
    if (v >= 2147483648.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    if (v != v) return std::signbit(v) ? INT32_MIN : INT32_MAX;
    return static_cast<int32_t>(v);   // truncates toward zero
}

inline int32_t VuFtoi0(float f) { return VuFtoiScaled(f, 1.0f); }
inline int32_t VuFtoi4(float f) { return VuFtoiScaled(f, 16.0f); }
inline int32_t VuFtoi12(float f) { return VuFtoiScaled(f, 4096.0f); }
inline int32_t VuFtoi15(float f) { return VuFtoiScaled(f, 32768.0f); }

inline float VuItof0(int32_t i) { return static_cast<float>(i); }
inline float VuItof4(int32_t i) { return static_cast<float>(i) / 16.0f; }
inline float VuItof12(int32_t i) { return static_cast<float>(i) / 4096.0f; }
inline float VuItof15(int32_t i) { return static_cast<float>(i) / 32768.0f; }

// The unit's largest float stands in for infinity; NaN keeps its sign.
inline float VuClampF(float f) {
    constexpr float kMax = 3.40282347e38f;
    if (std::isnan(f)) return std::signbit(f) ? -kMax : kMax;
    if (f > kMax) return kMax;
    if (f < -kMax) return -kMax;
    return f;
}

inline uint32_t VuFloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
inline float VuBitsFloat(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
