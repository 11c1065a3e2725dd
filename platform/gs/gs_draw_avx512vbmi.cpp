// Triangle planes built for AVX-512 with VBMI
// (compiled with its flags; called only where the host has it, see
// Simd::planes).
#include "platform/gs/gs_draw_internal.h"

#include <array>
#include <cstddef>

// GCC 12's AVX-512 intrinsics pass _mm512_undefined_epi32() as the unused
// merge source, which its own uninitialised-use warnings flag.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace gsdraw {
namespace {

// The bytes of a vertex that make the eight fixed planes' lanes (R, G, B,
// A, F as 8 bits, Z as 32, U and V as 16), for one byte permute.
static_assert(sizeof(GsVertex) == 32);
constexpr std::array<uint8_t, 64> PLANE_BYTES = [] {
    std::array<uint8_t, 64> a{};
    auto put = [&a](int lane, size_t at, int n) {
        for (int i = 0; i < n; i++) a[static_cast<size_t>(lane * 8 + i)] = static_cast<uint8_t>(at + static_cast<size_t>(i));
    };
    put(FR, offsetof(GsVertex, r), 1), put(FG, offsetof(GsVertex, g), 1), put(FB, offsetof(GsVertex, b), 1);
    put(FA, offsetof(GsVertex, a), 1), put(FF, offsetof(GsVertex, f), 1), put(FZ, offsetof(GsVertex, z), 4);
    put(FU, offsetof(GsVertex, u), 2), put(FV, offsetof(GsVertex, v), 2);
    return a;
}();
constexpr uint64_t PLANE_BYTE_MASK = 0x0101010101ull | 0xfull << (FZ * 8) | 0x3ull << (FU * 8) | 0x3ull << (FV * 8);

}  // namespace

// tri_setup's planes, all eight at once with AVX-512 (where the CPU has
// it): the same integer products and the same IEEE double operations lane
// by lane (no fused multiply-add: the product is rounded before the half
// is added, as in fixed_of), so the same integers. Lanes of planes the
// state does not use are zero, as the scalar set-up leaves them.
void planes512(const State& st, const GsVertex& v0, const GsVertex& v1,
                                                       const GsVertex& v2, Tri& t, double inv, int64_t ex1,
                                                       int64_t ey1, int64_t ex2, int64_t ey2) {
    const __m512i idx = _mm512_loadu_si512(PLANE_BYTES.data());
    const __m512i p0 = _mm512_maskz_permutexvar_epi8(
        PLANE_BYTE_MASK, idx, _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(&v0))));
    const __m512i p1 = _mm512_maskz_permutexvar_epi8(
        PLANE_BYTE_MASK, idx, _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(&v1))));
    const __m512i a2 = _mm512_maskz_permutexvar_epi8(
        PLANE_BYTE_MASK, idx, _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(&v2))));
    // Flat primitives take colour and fog from the vertex that completed them.
    const __mmask8 flat = st.iip ? 0 : 0x1f;
    const __m512i a0 = _mm512_mask_blend_epi64(flat, p0, a2), a1 = _mm512_mask_blend_epi64(flat, p1, a2);
    const __mmask8 on = static_cast<__mmask8>(0x0f | (st.fge ? 1 << FF : 0) | (st.zte ? 1 << FZ : 0) |
                                              (st.tme && st.fst ? 1 << FU | 1 << FV : 0));
    const __m512i d1 = _mm512_sub_epi64(a1, a0), d2 = _mm512_sub_epi64(a2, a0);
    const __m512i nx = _mm512_sub_epi64(_mm512_mullo_epi64(d1, _mm512_set1_epi64(ey2)),
                                        _mm512_mullo_epi64(d2, _mm512_set1_epi64(ey1)));
    const __m512i ny = _mm512_sub_epi64(_mm512_mullo_epi64(d2, _mm512_set1_epi64(ex1)),
                                        _mm512_mullo_epi64(d1, _mm512_set1_epi64(ex2)));
    const __m512d vinv = _mm512_set1_pd(inv), lim = _mm512_set1_pd(0x1p40), nlim = _mm512_set1_pd(-0x1p40);
    const __m512i half = _mm512_castpd_si512(_mm512_set1_pd(0.5)), sign = _mm512_set1_epi64(INT64_MIN);
    __m512i g[2];
    for (int k = 0; k < 2; k++) {
        // fixed_of(n inv, 2^40): clamped first (max takes its second operand
        // for NaN: the low end), then rounded half away from zero, the half
        // taking the value's sign. The ends stay themselves: 2^40 +- 0.5 is
        // exact and truncates back.
        const __m512d f = _mm512_mul_round_pd(_mm512_cvtepi64_pd(k ? ny : nx), vinv, _MM_FROUND_CUR_DIRECTION);
        const __m512d c = _mm512_min_pd(_mm512_max_pd(f, nlim), lim);
        const __m512d h = _mm512_castsi512_pd(_mm512_ternarylogic_epi64(sign, _mm512_castpd_si512(c), half, 0xea));
        g[k] = _mm512_cvttpd_epi64(_mm512_add_pd(c, h));
    }
    const __m512i bias = _mm512_maskz_set1_epi64(static_cast<__mmask8>(0x3f), 64);   // colour, F and Z
    const __m512i base = _mm512_add_epi64(
        _mm512_srai_epi64(_mm512_sub_epi64(_mm512_sub_epi64(_mm512_slli_epi64(a0, 20), _mm512_mullo_epi64(g[0], _mm512_set1_epi64(t.X[0]))),
                                           _mm512_mullo_epi64(g[1], _mm512_set1_epi64(t.Y[0]))),
                          4),
        bias);
    _mm512_storeu_si512(t.base, _mm512_maskz_mov_epi64(on, base));
    _mm512_storeu_si512(t.gx, _mm512_maskz_mov_epi64(on, g[0]));
    _mm512_storeu_si512(t.gy, _mm512_maskz_mov_epi64(on, g[1]));
    // The colour lanes are the low four.
    const __m256i sum = _mm256_add_epi64(_mm256_abs_epi64(_mm512_castsi512_si256(g[0])),
                                         _mm256_abs_epi64(_mm512_castsi512_si256(g[1])));
    const __m128i m2 = _mm_max_epi64(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
    t.gmax = _mm_cvtsi128_si64(_mm_max_epi64(m2, _mm_unpackhi_epi64(m2, m2)));
    _mm_store_si128(reinterpret_cast<__m128i*>(t.c32[0]), _mm256_castsi256_si128(_mm512_cvtepi64_epi32(base)));
    _mm_store_si128(reinterpret_cast<__m128i*>(t.c32[1]), _mm256_castsi256_si128(_mm512_cvtepi64_epi32(g[0])));
    _mm_store_si128(reinterpret_cast<__m128i*>(t.c32[2]), _mm256_castsi256_si128(_mm512_cvtepi64_epi32(g[1])));
}

}  // namespace gsdraw

#pragma GCC diagnostic pop
