// One form of the four- and eight-pixel loops for both widths: the lane
// operations they use on 128-bit registers and, in files compiled for AVX2,
// on 256-bit ones, whose two 128-bit halves work as two 128-bit registers
// do (each operation stays within its half). A loop written over the
// register type I (__m128i or __m256i) is then the same arithmetic, lane by
// lane, at either width. Colours sit as two pixels in 16-bit lanes
// [R G B A R G B A] per 128 bits.
#pragma once
#include "platform/gs/gs_draw_internal.h"

namespace gsdraw {
namespace {

#define GS_LANE [[gnu::always_inline]] inline

// ---- 128 bits ----

GS_LANE __m128i add32(__m128i a, __m128i b) { return _mm_add_epi32(a, b); }
GS_LANE __m128i sub32(__m128i a, __m128i b) { return _mm_sub_epi32(a, b); }
GS_LANE __m128i add16(__m128i a, __m128i b) { return _mm_add_epi16(a, b); }
GS_LANE __m128i sub16(__m128i a, __m128i b) { return _mm_sub_epi16(a, b); }
GS_LANE __m128i mullo16(__m128i a, __m128i b) { return _mm_mullo_epi16(a, b); }
GS_LANE __m128i mulhi16(__m128i a, __m128i b) { return _mm_mulhi_epi16(a, b); }
GS_LANE __m128i min16(__m128i a, __m128i b) { return _mm_min_epi16(a, b); }
GS_LANE __m128i madd16(__m128i a, __m128i b) { return _mm_madd_epi16(a, b); }
GS_LANE __m128i and_(__m128i a, __m128i b) { return _mm_and_si128(a, b); }
GS_LANE __m128i or_(__m128i a, __m128i b) { return _mm_or_si128(a, b); }
GS_LANE __m128i andnot(__m128i a, __m128i b) { return _mm_andnot_si128(a, b); }
GS_LANE __m128i gt32(__m128i a, __m128i b) { return _mm_cmpgt_epi32(a, b); }
GS_LANE __m128i eq32(__m128i a, __m128i b) { return _mm_cmpeq_epi32(a, b); }
GS_LANE __m128i srai32(__m128i a, int n) { return _mm_srai_epi32(a, n); }
GS_LANE __m128i srli32(__m128i a, int n) { return _mm_srli_epi32(a, n); }
GS_LANE __m128i srli16(__m128i a, int n) { return _mm_srli_epi16(a, n); }
GS_LANE __m128i slli16(__m128i a, int n) { return _mm_slli_epi16(a, n); }
GS_LANE __m128i srl32(__m128i a, __m128i n) { return _mm_srl_epi32(a, n); }
GS_LANE __m128i sll32(__m128i a, __m128i n) { return _mm_sll_epi32(a, n); }
GS_LANE __m128i packs32(__m128i a, __m128i b) { return _mm_packs_epi32(a, b); }
GS_LANE __m128i packus16(__m128i a, __m128i b) { return _mm_packus_epi16(a, b); }
GS_LANE __m128i lo8(__m128i a, __m128i b) { return _mm_unpacklo_epi8(a, b); }
GS_LANE __m128i hi8(__m128i a, __m128i b) { return _mm_unpackhi_epi8(a, b); }
GS_LANE __m128i lo16(__m128i a, __m128i b) { return _mm_unpacklo_epi16(a, b); }
GS_LANE __m128i hi16(__m128i a, __m128i b) { return _mm_unpackhi_epi16(a, b); }
GS_LANE __m128i lo32(__m128i a, __m128i b) { return _mm_unpacklo_epi32(a, b); }
GS_LANE __m128i hi32(__m128i a, __m128i b) { return _mm_unpackhi_epi32(a, b); }
// Each pixel's alpha in all four of its lanes.
GS_LANE __m128i all_alpha(__m128i v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xff), 0xff); }
GS_LANE int mask32(__m128i v) { return _mm_movemask_ps(_mm_castsi128_ps(v)); }
GS_LANE void store(uint32_t* p, __m128i v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }

GS_LANE __m128 mul(__m128 a, __m128 b) { return _mm_mul_ps(a, b); }
GS_LANE __m128 div(__m128 a, __m128 b) { return _mm_div_ps(a, b); }
GS_LANE __m128 sub(__m128 a, __m128 b) { return _mm_sub_ps(a, b); }
GS_LANE __m128 and_(__m128 a, __m128 b) { return _mm_and_ps(a, b); }
GS_LANE __m128 or_(__m128 a, __m128 b) { return _mm_or_ps(a, b); }
GS_LANE __m128 andnot(__m128 a, __m128 b) { return _mm_andnot_ps(a, b); }
GS_LANE __m128 gt(__m128 a, __m128 b) { return _mm_cmpgt_ps(a, b); }
GS_LANE __m128 neq(__m128 a, __m128 b) { return _mm_cmpneq_ps(a, b); }
GS_LANE __m128 lo32(__m128 a, __m128 b) { return _mm_unpacklo_ps(a, b); }
GS_LANE __m128 hi32(__m128 a, __m128 b) { return _mm_unpackhi_ps(a, b); }
// The low (high) halves of each 128 bits of a, then of b.
GS_LANE __m128 lows(__m128 a, __m128 b) { return _mm_shuffle_ps(a, b, 0x44); }
GS_LANE __m128 highs(__m128 a, __m128 b) { return _mm_shuffle_ps(a, b, 0xee); }
GS_LANE __m128i truncate(__m128 a) { return _mm_cvttps_epi32(a); }
GS_LANE __m128 to_float(__m128i a) { return _mm_cvtepi32_ps(a); }
GS_LANE __m128i bits(__m128 a) { return _mm_castps_si128(a); }

// ---- 256 bits ----

#ifdef __AVX2__
GS_LANE __m256i add32(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
GS_LANE __m256i sub32(__m256i a, __m256i b) { return _mm256_sub_epi32(a, b); }
GS_LANE __m256i add16(__m256i a, __m256i b) { return _mm256_add_epi16(a, b); }
GS_LANE __m256i sub16(__m256i a, __m256i b) { return _mm256_sub_epi16(a, b); }
GS_LANE __m256i mullo16(__m256i a, __m256i b) { return _mm256_mullo_epi16(a, b); }
GS_LANE __m256i mulhi16(__m256i a, __m256i b) { return _mm256_mulhi_epi16(a, b); }
GS_LANE __m256i min16(__m256i a, __m256i b) { return _mm256_min_epi16(a, b); }
GS_LANE __m256i madd16(__m256i a, __m256i b) { return _mm256_madd_epi16(a, b); }
GS_LANE __m256i and_(__m256i a, __m256i b) { return _mm256_and_si256(a, b); }
GS_LANE __m256i or_(__m256i a, __m256i b) { return _mm256_or_si256(a, b); }
GS_LANE __m256i andnot(__m256i a, __m256i b) { return _mm256_andnot_si256(a, b); }
GS_LANE __m256i gt32(__m256i a, __m256i b) { return _mm256_cmpgt_epi32(a, b); }
GS_LANE __m256i eq32(__m256i a, __m256i b) { return _mm256_cmpeq_epi32(a, b); }
GS_LANE __m256i srai32(__m256i a, int n) { return _mm256_srai_epi32(a, n); }
GS_LANE __m256i srli32(__m256i a, int n) { return _mm256_srli_epi32(a, n); }
GS_LANE __m256i srli16(__m256i a, int n) { return _mm256_srli_epi16(a, n); }
GS_LANE __m256i slli16(__m256i a, int n) { return _mm256_slli_epi16(a, n); }
GS_LANE __m256i srl32(__m256i a, __m128i n) { return _mm256_srl_epi32(a, n); }
GS_LANE __m256i sll32(__m256i a, __m128i n) { return _mm256_sll_epi32(a, n); }
GS_LANE __m256i packs32(__m256i a, __m256i b) { return _mm256_packs_epi32(a, b); }
GS_LANE __m256i packus16(__m256i a, __m256i b) { return _mm256_packus_epi16(a, b); }
GS_LANE __m256i lo8(__m256i a, __m256i b) { return _mm256_unpacklo_epi8(a, b); }
GS_LANE __m256i hi8(__m256i a, __m256i b) { return _mm256_unpackhi_epi8(a, b); }
GS_LANE __m256i lo16(__m256i a, __m256i b) { return _mm256_unpacklo_epi16(a, b); }
GS_LANE __m256i hi16(__m256i a, __m256i b) { return _mm256_unpackhi_epi16(a, b); }
GS_LANE __m256i lo32(__m256i a, __m256i b) { return _mm256_unpacklo_epi32(a, b); }
GS_LANE __m256i hi32(__m256i a, __m256i b) { return _mm256_unpackhi_epi32(a, b); }
GS_LANE __m256i all_alpha(__m256i v) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, 0xff), 0xff); }
GS_LANE int mask32(__m256i v) { return _mm256_movemask_ps(_mm256_castsi256_ps(v)); }
GS_LANE void store(uint32_t* p, __m256i v) { _mm256_store_si256(reinterpret_cast<__m256i*>(p), v); }

GS_LANE __m256 mul(__m256 a, __m256 b) { return _mm256_mul_ps(a, b); }
GS_LANE __m256 div(__m256 a, __m256 b) { return _mm256_div_ps(a, b); }
GS_LANE __m256 sub(__m256 a, __m256 b) { return _mm256_sub_ps(a, b); }
GS_LANE __m256 and_(__m256 a, __m256 b) { return _mm256_and_ps(a, b); }
GS_LANE __m256 or_(__m256 a, __m256 b) { return _mm256_or_ps(a, b); }
GS_LANE __m256 andnot(__m256 a, __m256 b) { return _mm256_andnot_ps(a, b); }
GS_LANE __m256 gt(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_GT_OS); }
GS_LANE __m256 neq(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_NEQ_UQ); }
GS_LANE __m256 lo32(__m256 a, __m256 b) { return _mm256_unpacklo_ps(a, b); }
GS_LANE __m256 hi32(__m256 a, __m256 b) { return _mm256_unpackhi_ps(a, b); }
GS_LANE __m256 lows(__m256 a, __m256 b) { return _mm256_shuffle_ps(a, b, 0x44); }
GS_LANE __m256 highs(__m256 a, __m256 b) { return _mm256_shuffle_ps(a, b, 0xee); }
GS_LANE __m256i truncate(__m256 a) { return _mm256_cvttps_epi32(a); }
GS_LANE __m256 to_float(__m256i a) { return _mm256_cvtepi32_ps(a); }
GS_LANE __m256i bits(__m256 a) { return _mm256_castps_si256(a); }
#endif

// ---- 512 bits ----
//
// Only what the filter, the texture function, fog and the blend use, for
// the AVX-512 row steps (gs_draw_rows512.cpp): each operation again stays
// within its 128-bit lanes.

#ifdef __AVX512BW__
GS_LANE __m512i add16(__m512i a, __m512i b) { return _mm512_add_epi16(a, b); }
GS_LANE __m512i sub16(__m512i a, __m512i b) { return _mm512_sub_epi16(a, b); }
GS_LANE __m512i mullo16(__m512i a, __m512i b) { return _mm512_mullo_epi16(a, b); }
GS_LANE __m512i mulhi16(__m512i a, __m512i b) { return _mm512_mulhi_epi16(a, b); }
GS_LANE __m512i min16(__m512i a, __m512i b) { return _mm512_min_epi16(a, b); }
GS_LANE __m512i and_(__m512i a, __m512i b) { return _mm512_and_si512(a, b); }
GS_LANE __m512i or_(__m512i a, __m512i b) { return _mm512_or_si512(a, b); }
GS_LANE __m512i andnot(__m512i a, __m512i b) { return _mm512_andnot_si512(a, b); }
GS_LANE __m512i srli16(__m512i a, int n) { return _mm512_srli_epi16(a, static_cast<unsigned>(n)); }
GS_LANE __m512i slli16(__m512i a, int n) { return _mm512_slli_epi16(a, static_cast<unsigned>(n)); }
GS_LANE __m512i packs32(__m512i a, __m512i b) { return _mm512_packs_epi32(a, b); }
GS_LANE __m512i packus16(__m512i a, __m512i b) { return _mm512_packus_epi16(a, b); }
GS_LANE __m512i lo8(__m512i a, __m512i b) { return _mm512_unpacklo_epi8(a, b); }
GS_LANE __m512i hi8(__m512i a, __m512i b) { return _mm512_unpackhi_epi8(a, b); }
GS_LANE __m512i lo16(__m512i a, __m512i b) { return _mm512_unpacklo_epi16(a, b); }
GS_LANE __m512i hi16(__m512i a, __m512i b) { return _mm512_unpackhi_epi16(a, b); }
GS_LANE __m512i lo32(__m512i a, __m512i b) { return _mm512_unpacklo_epi32(a, b); }
GS_LANE __m512i hi32(__m512i a, __m512i b) { return _mm512_unpackhi_epi32(a, b); }
GS_LANE __m512i all_alpha(__m512i v) { return _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(v, 0xff), 0xff); }
#endif

// ---- Either width ----

// The float register of the same width, and the pixels a register holds
// as 32-bit lanes. (Not class templates: those drop the registers' type
// attributes, and say so.)
GS_LANE __m128 float_of(__m128i v) { return _mm_castsi128_ps(v); }
#ifdef __AVX2__
GS_LANE __m256 float_of(__m256i v) { return _mm256_castsi256_ps(v); }
#endif
template <class I>
using FloatOf = decltype(float_of(std::declval<I>()));
template <class I>
constexpr int pixels_of() {
    return static_cast<int>(sizeof(I) / 4);
}

// A 128-bit value in each half.
template <class I>
GS_LANE I wide(__m128i v) {
    if constexpr (sizeof(I) == 16)
        return v;
    else if constexpr (sizeof(I) == 32)
        return _mm256_broadcastsi128_si256(v);
    else
        return _mm512_broadcast_i32x4(v);
}
template <class I>
GS_LANE FloatOf<I> wide(__m128 v) {
    if constexpr (sizeof(I) == 16)
        return v;
    else
        return _mm256_set_m128(v, v);
}
template <class I>
GS_LANE I splat32(int v) { return wide<I>(_mm_set1_epi32(v)); }
template <class I>
GS_LANE FloatOf<I> splat(float v) { return wide<I>(_mm_set1_ps(v)); }

// The texture function: MODULATE or DECAL, the alpha lanes from c where
// amask is set (the vertex's alpha without TCC).
template <class I>
GS_LANE I tex_fn(I c, I tx, Tfx tfx, I amask) {
    I v = tfx == TFX_MODULATE ? min16(srli16(mullo16(c, tx), 7), wide<I>(_mm_set1_epi16(255))) : tx;
    return or_(andnot(amask, v), and_(amask, c));
}

// Fog: (F C + (255 - F) FOGCOL) >> 8 for R, G, B, the alpha lanes from c;
// every term and the sum fit 16 unsigned bits.
template <class I>
GS_LANE I fog(I c, I f, I fogc, I alpha) {
    I v = srli16(add16(mullo16(f, c), mullo16(sub16(wide<I>(_mm_set1_epi16(255)), f), fogc)), 8);
    return or_(andnot(alpha, v), and_(alpha, c));
}

// The blend ((A - B) C >> 7) + D with weight c, then the clamp or wrap.
// Lane by lane the per-pixel arithmetic: the 32-bit product shifted right 7
// fits 16 bits, so its low half is the product's bits 7 to 22; packing with
// unsigned saturation afterwards is the 0..255 clamp.
template <class I>
GS_LANE I blend_lanes(const PixelOut& o, I cs, I cd, I c) {
    const I zero = wide<I>(_mm_setzero_si128());
    auto sel = [&](BlendColour s) __attribute__((always_inline)) { return s == BLEND_CS ? cs : s == BLEND_CD ? cd : zero; };
    I d = sub16(sel(o.ba), sel(o.bb));
    I v = or_(srli16(mullo16(d, c), 7), slli16(mulhi16(d, c), 9));
    v = add16(v, sel(o.bd));
    return o.colclamp ? v : and_(v, wide<I>(_mm_set1_epi16(255)));
}

// The blend with each pixel's weight its own As or Ad, or FIX.
template <class I>
GS_LANE I blend(const PixelOut& o, I cs, I cd, I fix) {
    return blend_lanes(o, cs, cd, o.bc == BLEND_AS ? all_alpha(cs) : o.bc == BLEND_AD ? all_alpha(cd) : fix);
}

// (Cs - Cd) As + Cd, the usual blend over what is drawn, for the row
// steps: its selectors known, not looked up for each register. Cs - Cd
// lies in -255..255 and As in 0..255, so (Cs - Cd) 2^7 and As 2^2 fit
// signed 16 bits and the high half of their product is (Cs - Cd) As >> 7,
// blend_lanes' value in fewer operations.
inline bool blends_over(const PixelOut& o) {
    return o.ba == BLEND_CS && o.bb == BLEND_CD && o.bc == BLEND_AS && o.bd == BLEND_CD;
}
template <class I>
GS_LANE I blend_over(const PixelOut& o, I cs, I cd) {
    const I v = add16(mulhi16(slli16(sub16(cs, cd), 7), slli16(all_alpha(cs), 2)), cd);
    return o.colclamp ? v : and_(v, wide<I>(_mm_set1_epi16(255)));
}

// One flat source colour blended over 32-bit frame pixels (fades, tints,
// shadows): the source alpha is constant, so a weight of As is a constant
// too, and the source's alpha (with FBA) is what the pixels keep.
struct FlatBlend {
    PixelOut o;
    __m128i cs, cconst, alpha;
};

inline FlatBlend flat_blend(const PixelOut& o, int r, int g, int b, int a) {
    FlatBlend f;
    f.o = o;
    f.cs = _mm_setr_epi16(static_cast<short>(r), static_cast<short>(g), static_cast<short>(b), 0,
                          static_cast<short>(r), static_cast<short>(g), static_cast<short>(b), 0);
    f.cconst = _mm_set1_epi16(static_cast<short>(o.bc == BLEND_AS ? a : o.fix));
    f.alpha = _mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(a) << 24 | o.fba));
    return f;
}

// Four frame pixels blended.
GS_LANE __m128i flat_blend4(const FlatBlend& f, __m128i cd) {
    const __m128i zero = _mm_setzero_si128();
    auto one = [&](__m128i d) __attribute__((always_inline)) {
        return blend_lanes(f.o, f.cs, d, f.o.bc == BLEND_AD ? all_alpha(d) : f.cconst);
    };
    const __m128i out = _mm_packus_epi16(one(lo8(cd, zero)), one(hi8(cd, zero)));
    return or_(and_(out, _mm_set1_epi32(0xffffff)), f.alpha);
}

template <class I>
GS_LANE I loadu(const uint32_t* p) {
    if constexpr (sizeof(I) == 16)
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    else
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
template <class I>
GS_LANE void storeu(uint32_t* p, I v) {
    if constexpr (sizeof(I) == 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    else
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// The copy loops' pixels i .. i + N - 1 (see filter_store): texels of one
// or two texture rows (ta, tb; V weights w0 and w1) filtered, dithered
// (dlo, dhi) and packed into the frame's format at out.
template <bool BIL, int FK, class I>
GS_LANE void filter_lanes(const CopyOut& co, I w0, I w1, I dlo, I dhi, const uint32_t* ta, const uint32_t* tb, int i,
                          uint32_t* out) {
    const I zero = splat32<I>(0), lowbytes = wide<I>(_mm_set1_epi16(255));
    I p = loadu<I>(ta + i);
    I lo, hi;
    if constexpr (BIL) {
        const I q = loadu<I>(tb + i);
        lo = srli16(add16(mullo16(lo8(p, zero), w0), mullo16(lo8(q, zero), w1)), 4);
        hi = srli16(add16(mullo16(hi8(p, zero), w0), mullo16(hi8(q, zero), w1)), 4);
        p = packus16(lo, hi);
    }
    const I px = or_(and_(p, wide<I>(co.keep)), wide<I>(co.orv));
    if constexpr (FK == SZ16) {
        lo = add16(lo8(p, zero), dlo);
        hi = add16(hi8(p, zero), dhi);
        if (!co.colclamp) lo = and_(lo, lowbytes), hi = and_(hi, lowbytes);
        const I cv = packus16(lo, hi);
        storeu(out + i, or_(or_(and_(srli32(cv, 3), splat32<I>(0x1f)), and_(srli32(cv, 6), splat32<I>(0x3e0))),
                            or_(and_(srli32(cv, 9), splat32<I>(0x7c00)), and_(srli32(px, 16), splat32<I>(0x8000)))));
    } else {
        storeu(out + i, px);
    }
}

}  // namespace
}  // namespace gsdraw
