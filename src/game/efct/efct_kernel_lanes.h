// Lane helpers of the packet kernels that work several vertices at a time,
// four lanes (SSE) or eight (the AVX2 forms): each lane does a vertex's
// scalar operations in the scalar order, so the words written equal the
// one-vertex-at-a-time code's.
#pragma once
#include <cmath>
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
        const V ab0 = __builtin_shufflevector(a, b, 0, 4, 1, 5), ab1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
        const V cd0 = __builtin_shufflevector(c, d, 0, 4, 1, 5), cd1 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
        const V r[4] = {__builtin_shufflevector(ab0, cd0, 0, 1, 4, 5), __builtin_shufflevector(ab0, cd0, 2, 3, 6, 7),
                        __builtin_shufflevector(ab1, cd1, 0, 1, 4, 5), __builtin_shufflevector(ab1, cd1, 2, 3, 6, 7)};
        for (int i = 0; i < 4; i++) std::memcpy(at + i * stride, &r[i], 16);
    }
}

// A matrix's rows in lanes. EfctLanesApply gives the four components of a
// point (w taken as 1) through it, each summed in the scalar order
// (x m0 + y m1 + z m2 + m3), so they equal the one-component-at-a-time sums.
struct EfctLanesRows {
    EfctF4 r[4];
};
[[gnu::always_inline]] inline EfctLanesRows EfctLanesRowsOf(const zuMat& m) {
    return EfctLanesRows{{EfctLanesLoad<EfctF4>(m.m[0]), EfctLanesLoad<EfctF4>(m.m[1]),
                          EfctLanesLoad<EfctF4>(m.m[2]), EfctLanesLoad<EfctF4>(m.m[3])}};
}
[[gnu::always_inline]] inline EfctF4 EfctLanesApply(const EfctLanesRows& m, EfctF4 p) {
    return p[0] * m.r[0] + p[1] * m.r[1] + p[2] * m.r[2] + m.r[3];
}

// EfctKernelOutside of a point in lanes: x, y or z beyond |w|, or NaN.
[[gnu::always_inline]] inline bool EfctLanesOutside(const EfctLanesRows& m, EfctF4 p) {
    const EfctF4 c = EfctLanesApply(m, p);
    const float a = std::fabs(c[3]);
    const EfctF4 w = {a, a, a, a};
    const EfctI4 in = (c <= w) & (c >= -w);
    return !(in[0] & in[1] & in[2]);
}

// EfctKernelProject's vertex of a point p already through zu_gte, q = 1/w.
[[gnu::always_inline]] inline EfctKernelVertex EfctLanesVertex(EfctF4 p, float q) {
    const EfctF4 v = p * q * EfctF4{16.0f, 16.0f, 1.0f, 1.0f};   // x q 16, y q 16, z q
    const EfctI4 exact = (v > EfctF4{-2147483648.0f, -2147483648.0f, -1.0f, 0.0f}) &
                         (v < EfctF4{2147483648.0f, 2147483648.0f, 2147483648.0f, 0.0f});
    if (exact[0] & exact[1] & exact[2]) {
        const EfctI4 i = __builtin_convertvector(v, EfctI4);
        return EfctKernelVertex{i[0], i[1], static_cast<unsigned>(i[2]), q};
    }
    return EfctKernelVertex{EfctKernelFtoi(v[0]), EfctKernelFtoi(v[1]), EfctKernelFtou(v[2]), q};
}

// EfctKernelProject of two points through zu_gte's rows `g`, their two
// divisions in one.
[[gnu::always_inline]] inline void EfctLanesProject2(const EfctLanesRows& g, EfctF4 a, EfctF4 b, EfctKernelVertex* va,
                                                     EfctKernelVertex* vb) {
    const EfctF4 pa = EfctLanesApply(g, a), pb = EfctLanesApply(g, b);
    const EfctF4 q = EfctF4{1.0f, 1.0f, 1.0f, 1.0f} / EfctF4{pa[3], pb[3], 1.0f, 1.0f};
    *va = EfctLanesVertex(pa, q[0]);
    *vb = EfctLanesVertex(pb, q[1]);
}

// Four points a lane: x, y and z (w taken as 1).
struct EfctLanesPoints4 {
    EfctF4 x, y, z;
};

// Component j of four points through m, each lane summed in the scalar order.
[[gnu::always_inline]] inline EfctF4 EfctLanesThrough(const zuMat& m, int j, const EfctLanesPoints4& p) {
    return p.x * m.m[0][j] + p.y * m.m[1][j] + p.z * m.m[2][j] + m.m[3][j];
}

// Four points held as vectors a, b, c, d (x, y, z, w), through m: a point
// a lane.
[[gnu::always_inline]] inline EfctLanesPoints4 EfctLanesPointsThrough(const zuMat& m, EfctF4 a, EfctF4 b, EfctF4 c,
                                                                      EfctF4 d) {
    const EfctF4 ab0 = __builtin_shufflevector(a, b, 0, 4, 1, 5), cd0 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const EfctF4 ab1 = __builtin_shufflevector(a, b, 2, 6, 3, 7), cd1 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    const EfctLanesPoints4 p = {__builtin_shufflevector(ab0, cd0, 0, 1, 4, 5),
                                __builtin_shufflevector(ab0, cd0, 2, 3, 6, 7),
                                __builtin_shufflevector(ab1, cd1, 0, 1, 4, 5)};
    return EfctLanesPoints4{EfctLanesThrough(m, 0, p), EfctLanesThrough(m, 1, p), EfctLanesThrough(m, 2, p)};
}

// Four points' guard test through G (inside: x, y and z within |w|; a NaN
// coordinate counts as outside) and EfctKernelProject's words through S
// (zu_gte's matrix), one division for the four: q = 1 / w, X | Y << 16 and Z.
struct EfctLanesProjected4 {
    EfctI4 inside;
    EfctF4 q;
    EfctI4 xy, z;
};
[[gnu::always_inline]] inline EfctLanesProjected4 EfctLanesGuardProject4(const zuMat& G, const zuMat& S,
                                                                         const EfctLanesPoints4& p) {
    EfctLanesProjected4 r;
    const EfctF4 cx = EfctLanesThrough(G, 0, p), cy = EfctLanesThrough(G, 1, p), cz = EfctLanesThrough(G, 2, p);
    const EfctF4 cw = EfctLanesAbs(EfctLanesThrough(G, 3, p));
    r.inside = (cx <= cw) & (cx >= -cw) & (cy <= cw) & (cy >= -cw) & (cz <= cw) & (cz >= -cw);
    r.q = EfctF4{1.0f, 1.0f, 1.0f, 1.0f} / EfctLanesThrough(S, 3, p);
    const EfctF4 X = EfctLanesThrough(S, 0, p) * r.q * 16.0f, Y = EfctLanesThrough(S, 1, p) * r.q * 16.0f;
    const EfctF4 Z = EfctLanesThrough(S, 2, p) * r.q;
    EfctI4 xi, yi;
    if (!EfctLanesAll(EfctLanesXyzWordsPlain(X, Y, Z, &xi, &yi, &r.z))) EfctLanesXyzWordsExact(X, Y, Z, &xi, &yi, &r.z);
    r.xy = xi | yi << 16;
    return r;
}

#pragma GCC diagnostic pop
