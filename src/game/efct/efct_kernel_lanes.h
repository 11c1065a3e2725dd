// Four-lane helpers of the packet kernels that work several vertices at a
// time: each lane does a vertex's scalar operations in the scalar order, so
// the words written equal the one-vertex-at-a-time code's.
#pragma once
#include <cstring>

#include "src/game/efct/efct_kernel_common.h"
#include "zu/zu_types.h"

typedef float EfctF4 __attribute__((vector_size(16)));
typedef int EfctI4 __attribute__((vector_size(16)));

inline EfctF4 EfctF4Load(const float* v) {
    EfctF4 r;
    std::memcpy(&r, v, sizeof r);
    return r;
}

inline EfctF4 EfctF4Abs(EfctF4 f) { return (EfctF4)((EfctI4)f & 0x7FFFFFFF); }

// Whether every lane of a comparison's mask is set.
inline bool EfctI4All(EfctI4 mask) {
    typedef long long L2 __attribute__((vector_size(16)));
    const L2 l = (L2)mask;
    return (l[0] & l[1]) == -1;
}

// Each lane cut to an integer by `slow`, the common case (every lane above
// `low` and below 2^31, where `slow` is a plain cut) converted at once.
template <class Slow>
inline EfctI4 EfctI4Cut(EfctF4 f, float low, Slow slow) {
    if (EfctI4All((f > low) & (f < 2147483648.0f))) return __builtin_convertvector(f, EfctI4);
    return EfctI4{static_cast<int>(slow(f[0])), static_cast<int>(slow(f[1])), static_cast<int>(slow(f[2])),
                  static_cast<int>(slow(f[3]))};
}

// The XYZ words of four vertices: EfctKernelXyWord of x and y, and
// EfctKernelZWord of z, lane by lane.
inline void EfctI4XyzWords(EfctF4 x, EfctF4 y, EfctF4 z, EfctI4* X, EfctI4* Y, EfctI4* Z) {
    constexpr float LOW = -2147483648.0f, HIGH = 2147483648.0f;
    if (EfctI4All((x > LOW) & (x < HIGH) & (y > LOW) & (y < HIGH) & (z > -1.0f) & (z < HIGH))) {
        *X = __builtin_convertvector(x, EfctI4) & 0xFFFF;
        *Y = __builtin_convertvector(y, EfctI4) & 0xFFFF;
        *Z = __builtin_convertvector(z, EfctI4);
        return;
    }
    for (int l = 0; l < 4; l++) {
        (*X)[l] = static_cast<int>(EfctKernelXyWord(x[l]));
        (*Y)[l] = static_cast<int>(EfctKernelXyWord(y[l]));
        (*Z)[l] = static_cast<int>(EfctKernelZWord(z[l]));
    }
}

// Four lanes' quadwords a, b, c, d (one lane a vertex) as each vertex's
// quadword (a, b, c, d), stored `stride` words apart from `at`.
template <class V>
inline void EfctLanesStoreTransposed(u32* at, int stride, V a, V b, V c, V d) {
    const V ab0 = __builtin_shuffle(a, b, EfctI4{0, 4, 1, 5}), ab1 = __builtin_shuffle(a, b, EfctI4{2, 6, 3, 7});
    const V cd0 = __builtin_shuffle(c, d, EfctI4{0, 4, 1, 5}), cd1 = __builtin_shuffle(c, d, EfctI4{2, 6, 3, 7});
    const V r[4] = {__builtin_shuffle(ab0, cd0, EfctI4{0, 1, 4, 5}), __builtin_shuffle(ab0, cd0, EfctI4{2, 3, 6, 7}),
                    __builtin_shuffle(ab1, cd1, EfctI4{0, 1, 4, 5}), __builtin_shuffle(ab1, cd1, EfctI4{2, 3, 6, 7})};
    for (int i = 0; i < 4; i++) std::memcpy(at + i * stride, &r[i], 16);
}
