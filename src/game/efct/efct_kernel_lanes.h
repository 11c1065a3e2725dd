// Lane helpers of the packet kernels that work several vertices at a time,
// four lanes (SSE) or eight (the AVX2 forms): each lane does a vertex's
// scalar operations in the scalar order, so the words written equal the
// one-vertex-at-a-time code's.
#pragma once
#include <cstring>

#include "src/game/efct/efct_kernel_common.h"
#include "zu/zu_types.h"

// The eight-lane forms are inlined into AVX2 functions only: GCC's note
// about passing such vectors without AVX does not apply.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

typedef float EfctF4 __attribute__((vector_size(16)));
typedef int EfctI4 __attribute__((vector_size(16)));
typedef float EfctF8 __attribute__((vector_size(32)));
typedef int EfctI8 __attribute__((vector_size(32)));

// The lanes' count and their integer (mask) type.
template <class F>
inline constexpr int EFCT_LANES = sizeof(F) / sizeof(float);
template <class F>
using EfctLanesInt = decltype(F{} < F{});

template <class F>
[[gnu::always_inline]] inline F EfctLanesLoad(const float* v) {
    F r;
    std::memcpy(&r, v, sizeof r);
    return r;
}

template <class F>
[[gnu::always_inline]] inline F EfctLanesAbs(F f) {
    return (F)((EfctLanesInt<F>)f & 0x7FFFFFFF);
}

// Whether every lane of a comparison's mask is set.
template <class M>
[[gnu::always_inline]] inline bool EfctLanesAll(M mask) {
    typedef long long L2 __attribute__((vector_size(16)));
    if constexpr (sizeof(M) == 32) {
        const L2 l = (L2)(__builtin_shufflevector(mask, mask, 0, 1, 2, 3) & __builtin_shufflevector(mask, mask, 4, 5, 6, 7));
        return (l[0] & l[1]) == -1;
    } else {
        const L2 l = (L2)mask;
        return (l[0] & l[1]) == -1;
    }
}

// The XYZ words of a vertex a lane: EfctKernelXyWord of x and y, and
// EfctKernelZWord of z. The plain form converts all lanes at once and
// returns the mask of lanes where that is exact (x and y inside the int
// range, z above -1 and below 2^31); the exact form goes lane by lane.
template <class F, class I = EfctLanesInt<F>>
[[gnu::always_inline]] inline I EfctLanesXyzWordsPlain(F x, F y, F z, I* X, I* Y, I* Z) {
    constexpr float LOW = -2147483648.0f, HIGH = 2147483648.0f;
    *X = __builtin_convertvector(x, I) & 0xFFFF;
    *Y = __builtin_convertvector(y, I) & 0xFFFF;
    *Z = __builtin_convertvector(z, I);
    return (x > LOW) & (x < HIGH) & (y > LOW) & (y < HIGH) & (z > -1.0f) & (z < HIGH);
}
template <class F, class I = EfctLanesInt<F>>
[[gnu::always_inline]] inline void EfctLanesXyzWordsExact(F x, F y, F z, I* X, I* Y, I* Z) {
    for (int l = 0; l < EFCT_LANES<F>; l++) {
        (*X)[l] = static_cast<int>(EfctKernelXyWord(x[l]));
        (*Y)[l] = static_cast<int>(EfctKernelXyWord(y[l]));
        (*Z)[l] = static_cast<int>(EfctKernelZWord(z[l]));
    }
}

// Four lanes' quadwords a, b, c, d (one lane a vertex) as each vertex's
// quadword (a, b, c, d), stored `stride` words apart from `at`.
template <class V>
[[gnu::always_inline]] inline void EfctLanesStoreTransposed(u32* at, int stride, V a, V b, V c, V d) {
    if constexpr (sizeof(V) == 32) {
        EfctLanesStoreTransposed(at, stride, __builtin_shufflevector(a, a, 0, 1, 2, 3),
                                 __builtin_shufflevector(b, b, 0, 1, 2, 3), __builtin_shufflevector(c, c, 0, 1, 2, 3),
                                 __builtin_shufflevector(d, d, 0, 1, 2, 3));
        EfctLanesStoreTransposed(at + 4 * stride, stride, __builtin_shufflevector(a, a, 4, 5, 6, 7),
                                 __builtin_shufflevector(b, b, 4, 5, 6, 7), __builtin_shufflevector(c, c, 4, 5, 6, 7),
                                 __builtin_shufflevector(d, d, 4, 5, 6, 7));
    } else {
        const V ab0 = __builtin_shuffle(a, b, EfctI4{0, 4, 1, 5}), ab1 = __builtin_shuffle(a, b, EfctI4{2, 6, 3, 7});
        const V cd0 = __builtin_shuffle(c, d, EfctI4{0, 4, 1, 5}), cd1 = __builtin_shuffle(c, d, EfctI4{2, 6, 3, 7});
        const V r[4] = {
            __builtin_shuffle(ab0, cd0, EfctI4{0, 1, 4, 5}), __builtin_shuffle(ab0, cd0, EfctI4{2, 3, 6, 7}),
            __builtin_shuffle(ab1, cd1, EfctI4{0, 1, 4, 5}), __builtin_shuffle(ab1, cd1, EfctI4{2, 3, 6, 7})};
        for (int i = 0; i < 4; i++) std::memcpy(at + i * stride, &r[i], 16);
    }
}

#pragma GCC diagnostic pop
