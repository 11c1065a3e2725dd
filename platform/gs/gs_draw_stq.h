// Textured triangles in steps, STQ or UV, and spans as triangles of one row
// (see "Textured triangles in steps" in gs_draw_internal.h): four pixels a
// step with SSE2, and, in files compiled
// for AVX2, eight while more than four remain, one form of each step over
// the register's width (gs_draw_lanes.h). The fast loops' files build
// the SSE2 instances; gs_draw_avx2.cpp builds the AVX2 ones.
#pragma once
#include <type_traits>

#include "platform/gs/gs_draw_internal.h"
#include "platform/gs/gs_draw_lanes.h"

namespace gsdraw {
namespace {

// fixed16 of each lane: the same clamps (NaN to the low one), then the
// float truncated and taken one lower when it rounded up.
template <class I>
GS_LANE I fixed16_lanes(FloatOf<I> u) {
    const auto f = mul(u, splat<I>(16.0f));
    const auto lim = splat<I>(1048576.0f);
    I i = truncate(f);
    i = add32(i, bits(gt(to_float(i), f)));
    const I big = bits(gt(f, lim));
    const I above = bits(gt(f, sub(splat<I>(0.0f), lim)));
    i = or_(andnot(big, i), and_(big, splat32<I>(1048576)));
    return or_(and_(above, i), andnot(above, splat32<I>(-1048576)));
}

// A texel coordinate through CLAMP: i < a ? a : i > b ? b : i, or
// (i & a) | b.
inline uint32_t fast_wrap(int i, bool clamp, int a, int b) {
    if (clamp) return static_cast<uint32_t>(i < a ? a : i > b ? b : i);
    return static_cast<uint32_t>((i & a) | b);
}

// Whether columns lo..hi come through the wrap mode unchanged.
inline bool wrap_keeps(bool clamp, int a, int b, int lo, int hi) {
    if (clamp) return lo >= a && hi <= b;
    return b == 0 && lo >= 0 && hi <= a && (a & (a + 1)) == 0;
}

// ---- Texels four or eight pixels at a time ----
//
// The texel addressing of fast_sample in 32-bit lanes, for four or eight
// pixels at once: the wrap, the page and the row table's index of each tap.
// Only the table and texel reads stay scalar (SSE2 has no gather). A
// tap at (iu, iv) is read at base + ((iv >> hs) across + (iu >> ws)) << ps
// plus the table's entry ((iv & hm) << ws) | (iu & wm): the same sum as
// Level::at modulo 2^32, since rowpages is across << ps and page is
// 1 << ps. The wrapped coordinates are below 2^15 (the wrap's bounds and
// masks are), so (iv >> hs) across is one 16-bit product (pmaddwd).

// fast_wrap in lanes: i < a ? a : i > b ? b : i, or (i & a) | b.
template <class I>
GS_LANE I wrap_lanes(I i, bool clamp, __m128i a, __m128i b) {
    if (!clamp) return or_(and_(i, wide<I>(a)), wide<I>(b));
    const I above = gt32(i, wide<I>(b)), below = gt32(wide<I>(a), i);
    const I r = or_(and_(above, wide<I>(b)), andnot(above, i));
    return or_(and_(below, wide<I>(a)), andnot(below, r));
}

// The taps of N pixels: page bases and table indices, tap-major (tap k of
// pixel p at Nk + p), then the texels read from them.
template <int N>
struct Taps {
    alignas(32) uint32_t base[4 * N], index[4 * N];
};

// The part of a tap's address that comes from a row (iv) and from a column
// (iu): page rows (iv >> hs) across and table rows (iv & hm) << ws; page
// columns iu >> ws and table columns iu & wm.
template <class I>
GS_LANE void tap_rows(const TexLanes& t, I iv, I& page, I& trow) {
    page = madd16(srl32(iv, t.hs), wide<I>(t.across));
    trow = sll32(and_(iv, wide<I>(t.hm)), t.ws);
}

template <class I, int N = pixels_of<I>()>
GS_LANE void put_tap(const TexLanes& t, Taps<N>& k, int i, I page, I trow, I iu) {
    store(k.base + N * i, add32(wide<I>(t.base), sll32(add32(page, srl32(iu, t.ws)), t.ps)));
    store(k.index + N * i, or_(trow, and_(iu, wide<I>(t.wm))));
}

// The texels of tap i as one register. Made from registers, not stored and
// loaded back: a vector load of scalar stores still in flight waits for
// them to retire. Only for states whose texture lies inside memory or is a
// decoded copy (State::apart, which the textured steps need): no address
// wraps, so none is masked. Only the first L pixels' texels are read (the others are 0).
template <int TK, class I, int L, int N = pixels_of<I>()>
GS_LANE I read_tap(const FastTex& f, const Taps<N>& k, int i) {
    const uint16_t* table = f.l.table;
    auto texel = [&](int j) __attribute__((always_inline)) {
        return j < L ? static_cast<int>(texel_at(f, k.base[N * i + j] + table[k.index[N * i + j]])) : 0;
    };
    if constexpr (N == 4)
        return _mm_setr_epi32(texel(0), texel(1), texel(2), texel(3));
    else
        return _mm256_setr_epi32(texel(0), texel(1), texel(2), texel(3), texel(4), texel(5), texel(6), texel(7));
}

// The bilinear filter of N pixels' four taps (c00 and c10 the upper row),
// with bu and bv their u - 8 and v - 8, as two registers of 16-bit lanes
// (see sample_lanes). The scalar weighting regrouped exactly: with h0 =
// 16 c00 + fu (c10 - c00) and h1 likewise, sum w c = 16 h0 + fv (h1 - h0),
// every step an integer at most 255 x 256, so 16-bit lanes modulo 2^16
// hold it.
template <class I>
GS_LANE void filter_lanes(I c00, I c10, I c01, I c11, I bu, I bv, I& lo, I& hi) {
    const I zero = splat32<I>(0), fifteen = splat32<I>(15);
    // Each pixel's fractions in its four lanes.
    const I fr = packs32(and_(bu, fifteen), and_(bv, fifteen));
    const I fu = lo16(fr, fr), fv = hi16(fr, fr);
    auto filter = [&](I a, I b, I c, I d, I wu, I wv) __attribute__((always_inline)) {
        const I h0 = add16(slli16(a, 4), mullo16(sub16(b, a), wu));
        const I h1 = add16(slli16(c, 4), mullo16(sub16(d, c), wu));
        return srli16(add16(slli16(h0, 4), mullo16(sub16(h1, h0), wv)), 8);
    };
    lo = filter(lo8(c00, zero), lo8(c10, zero), lo8(c01, zero), lo8(c11, zero), lo32(fu, fu), lo32(fv, fv));
    hi = filter(hi8(c00, zero), hi8(c10, zero), hi8(c01, zero), hi8(c11, zero), hi32(fu, fu), hi32(fv, fv));
}

// fast_sample of N pixels (u, v in sixteenths of a texel), as two registers
// of 16-bit lanes [R G B A R G B A] per 128 bits: pixels 0 and 1, then 2
// and 3 (with eight, [0 1 | 4 5] and [2 3 | 6 7]); the filter is
// filter_lanes.
template <int TK, bool BIL, class I, int L>
GS_LANE void sample_lanes(const FastTex& f, const TexLanes& t, I u, I v, I& lo, I& hi) {
    constexpr int N = pixels_of<I>();
    const I zero = splat32<I>(0);
    Taps<N> k;
    if constexpr (!BIL) {
        const I iu = wrap_lanes(srai32(u, 4), t.uclamp, t.ua, t.ub);
        const I iv = wrap_lanes(srai32(v, 4), t.vclamp, t.va, t.vb);
        I page, trow;
        tap_rows(t, iv, page, trow);
        put_tap(t, k, 0, page, trow, iu);
        const I c = read_tap<TK, I, L>(f, k, 0);
        lo = lo8(c, zero), hi = hi8(c, zero);
    } else {
        const I eight = splat32<I>(8), one = splat32<I>(1);
        const I bu = sub32(u, eight), bv = sub32(v, eight);
        const I u0 = srai32(bu, 4), v0 = srai32(bv, 4);
        const I iu0 = wrap_lanes(u0, t.uclamp, t.ua, t.ub), iu1 = wrap_lanes(add32(u0, one), t.uclamp, t.ua, t.ub);
        const I iv0 = wrap_lanes(v0, t.vclamp, t.va, t.vb), iv1 = wrap_lanes(add32(v0, one), t.vclamp, t.va, t.vb);
        I page0, trow0, page1, trow1;
        tap_rows(t, iv0, page0, trow0);
        tap_rows(t, iv1, page1, trow1);
        put_tap(t, k, 0, page0, trow0, iu0);
        put_tap(t, k, 1, page0, trow0, iu1);
        put_tap(t, k, 2, page1, trow1, iu0);
        put_tap(t, k, 3, page1, trow1, iu1);
        const I c00 = read_tap<TK, I, L>(f, k, 0), c10 = read_tap<TK, I, L>(f, k, 1);
        const I c01 = read_tap<TK, I, L>(f, k, 2), c11 = read_tap<TK, I, L>(f, k, 3);
        filter_lanes(c00, c10, c01, c11, bu, bv, lo, hi);
    }
}

// The first L lanes' entries of the expanded rows at indices i (the others
// are 0).
template <class I, int L, int N = pixels_of<I>()>
GS_LANE I row_texels(const uint32_t* tx, I i) {
    alignas(32) uint32_t at[N];
    store(at, i);
    auto texel = [&](int j) __attribute__((always_inline)) { return j < L ? static_cast<int>(tx[at[j]]) : 0; };
    if constexpr (N == 4)
        return _mm_setr_epi32(texel(0), texel(1), texel(2), texel(3));
    else
        return _mm256_setr_epi32(texel(0), texel(1), texel(2), texel(3), texel(4), texel(5), texel(6), texel(7));
}

// The bilinear sample of N pixels from texels expanded a row at a time
// (tri_stq_body's rows of one V): i0 and i1 index each pixel's left taps in
// the upper and lower texture row, whose right taps follow them; bu and bv
// are u - 8 and v - 8. The same taps and filter as sample_lanes.
template <class I, int L>
GS_LANE void sample_rows(const uint32_t* tx, I i0, I i1, I bu, I bv, I& lo, I& hi) {
    const I one = splat32<I>(1);
    const I c00 = row_texels<I, L>(tx, i0), c10 = row_texels<I, L>(tx, add32(i0, one));
    const I c01 = row_texels<I, L>(tx, i1), c11 = row_texels<I, L>(tx, add32(i1, one));
    filter_lanes(c00, c10, c01, c11, bu, bv, lo, hi);
}

// N values step one stored one by one, as a register: four are loaded
// apart, since a vector load of them would wait until those stores retire
// (a load is forwarded only from one store that holds all of it), and
// stq_run follows step one at once.
template <class I>
GS_LANE I stored(const void* at) {
    const float* p = static_cast<const float*>(at);
    auto four = [](const float* q) __attribute__((always_inline)) {
        __m128 a = _mm_load_ss(q), b = _mm_load_ss(q + 1), c = _mm_load_ss(q + 2), d = _mm_load_ss(q + 3);
        // Kept apart: merged, the four loads would be the vector load again.
        asm("" : "+x"(a), "+x"(b), "+x"(c), "+x"(d));
        return _mm_castps_si128(_mm_movelh_ps(_mm_unpacklo_ps(a, b), _mm_unpacklo_ps(c, d)));
    };
    if constexpr (sizeof(I) == 16)
        return four(p);
    else
        return _mm256_set_m128i(four(p + 4), four(p));
}

// Pixel j + k of the kept ones (and j + k + 4 in the high half): its
// [S T Q 0], and its colour's 32-bit lanes [R G B A].
template <class I>
GS_LANE FloatOf<I> stq_of(const StqPixels& px, int j) {
    if constexpr (sizeof(I) == 16)
        return _mm_load_ps(px.stq[j]);
    else
        return _mm256_set_m128(_mm_load_ps(px.stq[j + 4]), _mm_load_ps(px.stq[j]));
}
template <class I>
GS_LANE I colour_of(const StqPixels& px, int j) {
    const __m128i lo = _mm_load_si128(reinterpret_cast<const __m128i*>(px.col[j]));
    if constexpr (sizeof(I) == 16)
        return lo;
    else
        return _mm256_set_m128i(_mm_load_si128(reinterpret_cast<const __m128i*>(px.col[j + 4])), lo);
}

// Step three for pixels j to j + W - 1: the Z and frame stores of those whose
// bits are set in zw and fw (the first `left` may be).
template <int ZK, int W>
[[gnu::always_inline]] inline void stq_put(uint8_t* m, const StqPixels& px, int j, const uint32_t* src, int left,
                                           int fw, int zw) {
    auto put = [&](int k, bool z, bool f) __attribute__((always_inline)) {
        if constexpr (ZK == SZ16) {
            if (z) wr16(m, px.za[j + k], static_cast<uint16_t>(px.zv[j + k]));
        } else if constexpr (ZK >= 0) {
            if (z) wr32(m, px.za[j + k], px.zv[j + k]);
        }
        if (f) wr32(m, px.fa[j + k], src[k]);
    };
    constexpr int all = (1 << W) - 1;
    if (fw == all && (ZK < 0 || zw == 0 || zw == all)) {
        // The common case, without a branch per pixel.
        const bool z = zw != 0;
#pragma GCC unroll 8
        for (int k = 0; k < W; k++) put(k, z, true);
    } else {
        for (int k = 0; k < left; k++) put(k, (zw >> k) & 1, (fw >> k) & 1);
    }
}

// What steps two and three keep in registers over a run, copied out of
// StqConst once (stores into local memory may alias it).
struct StqRegs {
    __m128 tws, ths;
    __m128i tmask, fogc, fix, msk;
    bool fge, ate, blend, masked;
};

// The lanes past n are drawn too and dropped: give them harmless values.
// Up to the next multiple of four is enough for the eight-pixel steps too,
// which are taken only while more than four pixels remain.
template <bool IIP>
[[gnu::always_inline]] inline StqRegs stq_start(const StqConst& sc, StqPixels& px, int n) {
    for (int i = n; i < ((n + 3) & ~3); i++) {
        _mm_store_ps(px.stq[i], _mm_setr_ps(0, 0, 1, 0));
        if constexpr (IIP) std::memset(px.col[i], 0, sizeof px.col[i]);
        px.f[i] = 0, px.cd[i] = 0;
    }
    const __m128i msk = _mm_set1_epi32(static_cast<int>(sc.o.msk));
    return {sc.tws, sc.ths, sc.tmask, sc.fogc, sc.fix, msk, sc.c.fge, sc.c.ate, sc.o.blend, sc.o.msk != 0};
}

// The alpha test on the lanes whose alpha is below (bits lt) or equal to
// (bits eq) AREF, and AFAIL applied to the frame and depth write bits fw and
// zw (KEEP drops the pixel, FB_ONLY keeps the frame only, ZB_ONLY the depth
// only). As bit masks, for steps of any width.
[[gnu::always_inline]] inline void stq_afail(const FastConst& c, int lt, int eq, int& fw, int& zw) {
    int pass;
    switch (c.atst) {
    case ATST_NEVER: pass = 0; break;
    case ATST_ALWAYS: pass = ~0; break;
    case ATST_LESS: pass = lt; break;
    case ATST_LEQUAL: pass = lt | eq; break;
    case ATST_EQUAL: pass = eq; break;
    case ATST_GEQUAL: pass = ~lt; break;
    case ATST_GREATER: pass = ~(lt | eq); break;
    default: pass = ~eq; break;
    }
    const int fail = ~pass & fw;
    if (c.afail == AFAIL_KEEP)
        fw &= ~fail, zw &= ~fail;
    else if (c.afail == AFAIL_ZB_ONLY)
        fw &= ~fail;
    else
        zw &= ~fail;
}

// Steps two and three for the first L of pixels j to j + N - 1 of the n
// kept (N four or eight, the register's width; L less than N where at most
// L remain): returns the pixels written. With eight, pixels j to j + 3 sit
// in the low half and j + 4 to j + 7 in the high one; after the unpacks to
// 16-bit lanes a register holds pixels [0 1 | 4 5] or [2 3 | 6 7], and the
// packs put them back in order. Fog, the alpha test and the blend are
// choices made on the constants, once per step: as template parameters
// they would multiply the loops.
template <int TK, bool BIL, int ZK, bool IIP, bool UV, bool ROWS, class I, int L = pixels_of<I>()>
GS_LANE uint64_t stq_step(uint8_t* m, const StqConst& sc, const StqRegs& r, const FastTex& tex, StqPixels& px, int j,
                          int n, __m128i flat) {
    using F = FloatOf<I>;
    const FastConst& c = sc.c;
    const PixelOut& o = sc.o;
    const I zero = splat32<I>(0);
    const I amask = wide<I>(_mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1));
    I tlo{}, thi{};
    if constexpr (TK >= 0) {
        // The pixels' [S T Q 0] turned into S, T and Q lanes; or their
        // [U V] as integers, already in sixteenths of a texel.
        const F p0 = stq_of<I>(px, j), p1 = stq_of<I>(px, j + 1), p2 = stq_of<I>(px, j + 2), p3 = stq_of<I>(px, j + 3);
        const F st01 = lo32(p0, p1), st23 = lo32(p2, p3);
        I u, v;
        if constexpr (ROWS) {
            // [i0 i1 u-8 v-8] (see tri_stq_body).
            const F b01 = hi32(p0, p1), b23 = hi32(p2, p3);
            sample_rows<I, L>(px.tx, bits(lows(st01, st23)), bits(highs(st01, st23)), bits(lows(b01, b23)),
                              bits(highs(b01, b23)), tlo, thi);
        } else if constexpr (UV) {
            u = bits(lows(st01, st23)), v = bits(highs(st01, st23));
        } else {
            const F q = lows(hi32(p0, p1), hi32(p2, p3));
            const F nz = neq(q, splat<I>(0.0f));
            const F iq = or_(and_(nz, div(splat<I>(1.0f), q)), andnot(nz, splat<I>(1e30f)));
            u = fixed16_lanes<I>(mul(mul(lows(st01, st23), iq), wide<I>(r.tws)));
            v = fixed16_lanes<I>(mul(mul(highs(st01, st23), iq), wide<I>(r.ths)));
        }
        if constexpr (!ROWS) sample_lanes<TK, BIL, I, L>(tex, sc.lanes, u, v, tlo, thi);
    }
    I col = wide<I>(flat);
    if constexpr (IIP) {
        auto at = [&](int k) __attribute__((always_inline)) { return srai32(colour_of<I>(px, j + k), 16); };
        col = packus16(packs32(at(0), at(1)), packs32(at(2), at(3)));
    }
    I lo = lo8(col, zero), hi = hi8(col, zero);
    if constexpr (TK >= 0) {
        const I tmask = wide<I>(r.tmask);
        lo = tex_fn(lo, tlo, c.tfx, tmask);
        hi = tex_fn(hi, thi, c.tfx, tmask);
    }
    if (r.fge) {
        // F of each pixel in its R, G and B lanes.
        I f = stored<I>(px.f + j);
        f = packs32(f, f);            // f0 f1 f2 f3 f0 f1 f2 f3
        const I f01 = lo16(f, f);     // f0 f0 f1 f1 f2 f2 f3 f3
        const I fogc = wide<I>(r.fogc);
        lo = fog(lo, lo32(f01, f01), fogc, amask);
        hi = fog(hi, hi32(f01, f01), fogc, amask);
    }
    I out = packus16(lo, hi);
    // Bit k: whether pixel j + k writes the frame, and the depth.
    const int left = n - j < L ? n - j : L;
    int fw = (1 << left) - 1, zw = c.zwrite ? fw : 0;
    if (r.ate) {
        const I a = srli32(out, 24), ref = splat32<I>(c.aref);
        stq_afail(c, mask32(gt32(ref, a)), mask32(eq32(a, ref)), fw, zw);
    }
    // The frame as step one read it: the blend's Cd, and the bits FBMSK keeps.
    I d{};
    if (r.blend || r.masked) d = stored<I>(px.cd + j);
    if (r.blend) {
        const I fix = wide<I>(r.fix);
        I b = packus16(blend(o, lo, lo8(d, zero), fix), blend(o, hi, hi8(d, zero), fix));
        if (o.pabe) {
            // Pixels with As below 0x80 keep the source colour.
            const I low_a = gt32(splat32<I>(0x80), srli32(out, 24));
            b = or_(and_(low_a, out), andnot(low_a, b));
        }
        const I rgb = splat32<I>(0xffffff);
        out = or_(and_(b, rgb), andnot(rgb, out));
    }
    out = or_(out, splat32<I>(static_cast<int>(o.fba)));
    if (r.masked) {
        const I msk = wide<I>(r.msk);
        out = or_(andnot(msk, out), and_(msk, d));
    }
    alignas(32) uint32_t src[pixels_of<I>()];
    store(src, out);
    stq_put<ZK, L>(m, px, j, src, left, fw, zw);
    return static_cast<uint64_t>(count4(fw & 15) + count4(fw >> 4));
}


// Step one over a triangle's rows, and the rest every STQ_BATCH pixels kept.
// The steps as SSE2 and as compiled for AVX2 (where the CPU has it): the
// same lane operations, VEX-encoded, with BMI2's shifts for the addresses,
// and eight pixels a step while more than four remain.
template <int TK, bool BIL, int ZK, bool IIP, bool UV, bool ROWS = false>
uint64_t stq_run(uint8_t* m, const StqConst& sc, const FastTex& tex, StqPixels& px, int n, __m128i flat) {
    const StqRegs r = stq_start<IIP>(sc, px, n);
    uint64_t written = 0;
    for (int j = 0; j < n; j += 4)
        written += stq_step<TK, BIL, ZK, IIP, UV, ROWS, __m128i>(m, sc, r, tex, px, j, n, flat);
    return written;
}

#ifdef __AVX2__
template <int TK, bool BIL, int ZK, bool IIP, bool UV, bool ROWS = false>
uint64_t stq_run_avx2(uint8_t* m, const StqConst& sc, const FastTex& tex,
                                                         StqPixels& px, int n, __m128i flat) {
    const StqRegs r = stq_start<IIP>(sc, px, n);
    uint64_t written = 0;
    for (int j = 0; j < n;) {
        if (n - j > 4) {
            written += stq_step<TK, BIL, ZK, IIP, UV, ROWS, __m256i>(m, sc, r, tex, px, j, n, flat);
            j += 8;
        } else if (n - j > 2) {
            written += stq_step<TK, BIL, ZK, IIP, UV, ROWS, __m128i>(m, sc, r, tex, px, j, n, flat);
            j += 4;
        } else {
            written += stq_step<TK, BIL, ZK, IIP, UV, ROWS, __m128i, 2>(m, sc, r, tex, px, j, n, flat);
            j += 4;
        }
    }
    return written;
}
#endif

// A run of texels of one texture row expanded to 32 bits: row v, from u lo,
// n of them, at px.tx + at.
struct TexRun {
    int32_t v, lo, n, at;
};

// Texels iu0 to iu0 + n - 1 of a texture row (rbase and trow as
// Level::at makes them), no wrap, expanded to 32 bits into out.
template <int TK>
[[gnu::always_inline]] inline void texel_run(const FastTex& f, uint32_t rbase, uint32_t trow, int iu0, int n,
                                             uint32_t* out) {
    if (f.linear) return void(std::memcpy(out, f.m + rbase + 4 * static_cast<uint32_t>(iu0), 4 * static_cast<size_t>(n)));
    const Level& l = f.l;
    const uint16_t* t = l.table + trow;
    for (int k = 0; k < n; k++) {
        const uint32_t iu = static_cast<uint32_t>(iu0 + k);
        out[k] = texel_at(f, rbase + (iu >> l.ws) * l.page + t[iu & l.wm]);
    }
}

// Texels lo to lo + n - 1 of texture row v (each coordinate through the
// wrap, as the taps are) expanded to 32 bits into out. The wrap is taken
// in runs that it maps to consecutive texels (RUN, texel_run's arguments),
// each read as one: a clamp's inside and its two ends (one texel each,
// repeated), a repeat's aligned blocks; the texel at a time otherwise.
template <int TK, auto RUN = texel_run<TK>>
[[gnu::always_inline]] inline void expand_texels(const FastTex& tex, uint32_t* out, int32_t v, int32_t lo, int n) {
    const FastTex f = tex;   // no store into out reloads it
    const Level& l = f.l;
    const uint32_t iv = fast_wrap(v, f.vclamp, f.va, f.vb);
    const uint32_t rbase = l.base + (iv >> l.hs) * l.rowpages, trow = (iv & l.hm) << l.ws;
    const int hi = lo + n - 1;
    auto fill = [&](int from, int to, uint32_t iu) __attribute__((always_inline)) {
        if (from > to) return;
        const uint32_t c = texel_at(f, rbase + (iu >> l.ws) * l.page + l.table[trow + (iu & l.wm)]);
        for (int k = from; k <= to; k++) out[k - lo] = c;
    };
    if (f.uclamp) {
        // Below ua, ua's texel; from ua to ub, themselves; past both, ub's.
        const int a = f.ua, b = f.ub;
        fill(lo, std::min(hi, a - 1), static_cast<uint32_t>(a));
        const int s = std::max(lo, a), e = std::min(hi, b);
        if (s <= e) RUN(f, rbase, trow, s, e - s + 1, out + (s - lo));
        fill(std::max(lo, std::max(a, b + 1)), hi, static_cast<uint32_t>(b));
        return;
    }
    const int a = f.ua, b = f.ub;
    if (a >= 0 && (a & (a + 1)) == 0 && (a & b) == 0) {
        // (i & a) | b is b + (i & a): consecutive within each aligned block
        // of a + 1.
        for (int i = lo; i <= hi;) {
            const int e = std::min(hi, i | a);
            RUN(f, rbase, trow, (i & a) | b, e - i + 1, out + (i - lo));
            i = e + 1;
        }
        return;
    }
    const uint16_t* trw = l.table + trow;
    for (int k = 0; k < n; k++) {
        const uint32_t iu = fast_wrap(lo + k, false, a, b);
        out[k] = texel_at(f, rbase + (iu >> l.ws) * l.page + trw[iu & l.wm]);
    }
}

// Rows at least this long are drawn in runs inside a page (see tri_stq_body):
// shorter ones, most of a model's, pay more for the runs than they save.
constexpr int STQ_LONG_ROW = 8;

// A Gouraud triangle that may not fill a batch alone, on the thread that
// draws every row: its kept pixels are held for the next triangle's (StqHeld).
template <bool IIP>
[[gnu::always_inline]] inline bool stq_held_fit(const Tri& t) {
    return IIP && t_band.n == 1 && (t.xb - t.xa) * (t.yb - t.ya) < STQ_BATCH;
}

// Rows along which V does not change and U moves at most a texel a pixel,
// whose taps two expanded texture rows hold (for bilinear UV states).
[[gnu::always_inline]] inline bool stq_rows_of_one_v(const Tri& t) {
    return t.gx[FV] == 0 && std::abs(t.gx[FU]) <= int64_t{1} << 20 && 2 * (t.xb - t.xa + 3) <= STQ_ROW_TEXELS;
}

// row: a span's one row instead of the triangle's (its planes are then
// the span's values, gy 0).
template <int TK, bool BIL, int ZK, bool IIP, bool UV, StqRunFn RUN, StqRunFn RUN_ROWS = nullptr>
[[gnu::always_inline]] inline uint64_t tri_stq_body(const State& st, const Tri& t, const StqConst& sc,
                                                    const FastTex& tex, __m128i flat, const Span* row = nullptr) {
    const FastConst& c = sc.c;
    uint8_t* m = mem();
    // A triangle that may fill a batch alone is drawn as it comes, without
    // the slots.
    const bool held = stq_held_fit<IIP>(t);
    // Rows of one V (a map's tiles, sprites): bilinear UV rows along which V
    // does not change and U moves at most a texel a pixel read their two
    // texture rows once, expanded to 32 bits, rather than four taps a
    // pixel through the layout (rows, below). The taps read are the same:
    // a pixel's left tap moves by at most one from the pixel before, so the
    // row's left taps and the texels right of them are one unbroken run.
    constexpr bool MAY_ROWS = UV && BIL && TK >= 0 && RUN_ROWS != nullptr;
    const bool rows = MAY_ROWS && !held && stq_rows_of_one_v(t);
    const StqRunFn run_fn = MAY_ROWS && rows ? RUN_ROWS : RUN;
    auto run = [&](StqPixels& px, int n) __attribute__((always_inline)) { return run_fn(mem(), sc, tex, px, n, flat); };
    StqPixels own;
    if (stq_held.n && (!held || stq_held.st != &st)) stq_held_draw();
    StqPixels& px = held ? stq_held.px : own;
    int n = held ? stq_held.n : 0;
    uint64_t written = 0;
    constexpr uint32_t zmax = zmax_of(ZK);
    const int64_t zadd = sc.zadd;
    constexpr bool STQ = TK >= 0 && !UV;
    const __m128 dstq = _mm_setr_ps(static_cast<float>(t.sdx[0]), static_cast<float>(t.sdx[1]),
                                    static_cast<float>(t.sdx[2]), 0.0f);
    // U and V in 16.16 sixteenths, as two 64-bit lanes.
    const __m128i duv = _mm_set_epi64x(t.gx[FV], t.gx[FU]);
    // The colour planes modulo 2^32, which is all the lanes keep: a row's
    // first colour is their sum in 32-bit lanes.
    const __m128i bcol = _mm_load_si128(reinterpret_cast<const __m128i*>(t.c32[0]));
    const __m128i dcol = _mm_load_si128(reinterpret_cast<const __m128i*>(t.c32[1]));
    const __m128i gycol = _mm_load_si128(reinterpret_cast<const __m128i*>(t.c32[2]));
    // The frame is read for the blend, and through FBMSK for the bits kept.
    const bool fge = c.fge, read_frame = sc.o.blend || sc.o.msk;
    const RowBase fr = sc.fr;
    RowBase zr{};
    if constexpr (ZK >= 0) zr = sc.zr;
    // The frames and Z buffers taken here (32-bit frames; 32-, 24- and 16-bit
    // Z) have the pages of the 32-bit and 16-bit layouts: known when
    // compiled, so that the rows and pixels hold no shifts or masks.
    static_assert(WS32 == WS16);
    constexpr uint32_t WS = WS32, WMASK = (1u << WS) - 1, FHS = HS32, FHMASK = (1u << FHS) - 1;
    constexpr uint32_t ZHS = ZK == SZ16 ? HS16 : HS32, ZHMASK = (1u << ZHS) - 1;
    const int64_t bz = t.base[FZ], gxz = t.gx[FZ], gyz = t.gy[FZ];
    const int64_t bf = t.base[FF], gxf = fge ? t.gx[FF] : 0, gyf = t.gy[FF];
    // The + dx * 0 keeps NaN planes as they always were.
    // (Only STQ triangles set s0.)
    const __m128d s0 = STQ ? _mm_loadu_pd(t.s0) : _mm_setzero_pd(), sdx = _mm_loadu_pd(t.sdx), sdy = _mm_loadu_pd(t.sdy);
    const __m128d sdx0 = _mm_mul_pd(sdx, _mm_setzero_pd());
    const __m128d q0 = STQ ? _mm_load_sd(t.s0 + 2) : _mm_setzero_pd(), qdx = _mm_load_sd(t.sdx + 2),
                  qdy = _mm_load_sd(t.sdy + 2);
    const __m128d qdx0 = _mm_mul_sd(qdx, _mm_setzero_pd());
    // A row's tables, and the values of the pixel it is at.
    struct At {
        const uint16_t* ftab;
        uint32_t fbase;
        const uint16_t* ztab;
        uint32_t zbase;
        int64_t fz, ff;
        __m128i p, uv;
        __m128 stq;
        int64_t u;        // U in 16.16 sixteenths, with rows
        int32_t i0, i1;   // the row's expanded texels less its first left tap
        int32_t bv;       // v - 8
    };
    auto start = [&](int y, int xa) __attribute__((always_inline)) {
        const uint32_t uy = static_cast<uint32_t>(y);
        At a{};
        a.ftab = fr.table + ((uy & FHMASK) << WS);
        a.fbase = fr.base + (uy >> FHS) * fr.stride;
        if constexpr (ZK >= 0) {
            a.ztab = zr.table + ((uy & ZHMASK) << WS), a.zbase = zr.base + (uy >> ZHS) * zr.stride;
            a.fz = bz + gyz * y + gxz * xa;
        }
        if (fge) a.ff = bf + gyf * y + gxf * xa;
        if constexpr (IIP) a.p = _mm_add_epi32(_mm_add_epi32(bcol, mul32(gycol, y)), mul32(dcol, xa));
        if constexpr (UV) {
            a.uv = _mm_set_epi64x(row_v(t, y) + t.gx[FV] * xa, t.base[FU] + t.gy[FU] * y + t.gx[FU] * xa);
            return a;
        }
        if constexpr (!STQ) return a;
        // tri_span's S, T and Q, S and T in the lanes of one register.
        const __m128d ox = _mm_set1_pd(xa - t.fx0), oy = _mm_set1_pd(y - t.fy0);
        const __m128d st2 = _mm_add_pd(_mm_add_pd(_mm_add_pd(s0, _mm_mul_pd(sdx, ox)), _mm_mul_pd(sdy, oy)), sdx0);
        const __m128d q1 = _mm_add_sd(_mm_add_sd(_mm_add_sd(q0, _mm_mul_sd(qdx, ox)), _mm_mul_sd(qdy, oy)), qdx0);
        // [S T Q 0] in single precision, stepped lane by lane as the scalar
        // sums were (q1's upper lane is q0's, zero).
        a.stq = _mm_movelh_ps(_mm_cvtpd_ps(st2), _mm_cvtpd_ps(q1));
        return a;
    };
    // One pixel at frame address fa and Z address za; may_fill is false
    // where room for the whole triangle was made first.
    auto pixel = [&](At& a, uint32_t za, uint32_t fa, auto may_fill) __attribute__((always_inline)) {
        if (!decltype(may_fill)::value || held) {
            uint16_t& slot = stq_held.slot[stq_slot(fa)];
            if (slot == stq_held.mark || (decltype(may_fill)::value && n == STQ_BATCH))
                written += run(px, n), n = 0, stq_next_mark();
            slot = stq_held.mark;
        } else if (n == STQ_BATCH) {
            written += run(px, n), n = 0;
        }
        bool pass = true;
        if constexpr (ZK >= 0) {
            const int64_t zf = a.fz >> 16;
            const uint32_t z = zf < 0 ? 0 : zf > zmax ? zmax : static_cast<uint32_t>(zf);
            const uint32_t zw = ZK == SZ16 ? rd16(m, za) : rd32(m, za);
            const uint32_t zold = ZK == SZ24 ? zw & 0xffffff : zw;
            pass = static_cast<int64_t>(z) + zadd > static_cast<int64_t>(zold);
            px.za[n] = za, px.zv[n] = ZK == SZ24 ? (zw & 0xff000000u) | z : z;
        }
        px.fa[n] = fa;
        // The frame as the blend and the mask read it, read here beside the
        // depth: no pixel of the triangle writes what another reads, and
        // the two misses overlap.
        if (read_frame) px.cd[n] = rd32(m, fa);
        if (MAY_ROWS && rows) {
            // [i0 i1 u-8 v-8]: the row's texels at the left taps, and the
            // fractions' sources (stq_step).
            const int32_t bu = low32(a.u >> 16) - 8, k = bu >> 4;
            _mm_store_si128(reinterpret_cast<__m128i*>(px.stq[n]), _mm_setr_epi32(a.i0 + k, a.i1 + k, bu, a.bv));
            a.u += t.gx[FU];
        } else if constexpr (UV) {
            // [U V U V]: the integer parts, as fast_pixels takes them.
            _mm_store_si128(reinterpret_cast<__m128i*>(px.stq[n]), _mm_shuffle_epi32(_mm_srli_epi64(a.uv, 16), 0x88));
            a.uv = _mm_add_epi64(a.uv, duv);
        } else if constexpr (STQ) {
            _mm_store_ps(px.stq[n], a.stq);
            a.stq = _mm_add_ps(a.stq, dstq);
        }
        if constexpr (IIP) {
            _mm_store_si128(reinterpret_cast<__m128i*>(px.col[n]), a.p);
            a.p = _mm_add_epi32(a.p, dcol);
        }
        if (fge) px.f[n] = channel(a.ff);
        n += pass;
        a.fz += gxz, a.ff += gxf;
    };
    // Pixels xa..xb-1 of the row started, each addressed on its own.
    auto pixels = [&](At& a, int xa, int xb, auto may_fill) __attribute__((always_inline)) {
        for (int x = xa; x < xb; x++) {
            const uint32_t ux = static_cast<uint32_t>(x);
            uint32_t za = 0;
            if constexpr (ZK >= 0) za = a.zbase + (ux >> WS) * 8192 + a.ztab[ux & WMASK];
            pixel(a, za, a.fbase + (ux >> WS) * 8192 + a.ftab[ux & WMASK], may_fill);
        }
    };
    // A held triangle on every row and inside the scissor's columns (a
    // model's, mostly) walks its rows unchecked and makes room for its whole
    // box first, so that a pixel asks only for its slot.
    bool walked = false;
    if constexpr (IIP) {
        if (!row && held && every_row(st) && t.inside) {
            if (n > STQ_BATCH - (t.xb - t.xa) * (t.yb - t.ya)) written += run(px, n), n = 0, stq_next_mark();
            tri_rows_inside(t, [&](int y, int xa, int xb) __attribute__((always_inline)) {
                At a = start(y, xa);
                pixels(a, xa, xb, std::false_type{});
            });
            walked = true;
        }
    }
    // Rows of one V: the row's two texture rows from its first left tap to
    // the right tap of its last, expanded after those the batch's rows took
    // (txn of px.tx), and where its pixels' taps are in them. The lower row
    // is the next row's upper one when V steps a texel a row: it is
    // expanded wider by as much as this row grew on each side, and taken
    // again where it covers the next row's taps.
    [[maybe_unused]] int txn = 0;
    [[maybe_unused]] TexRun below{INT32_MIN, 0, 0, 0};
    [[maybe_unused]] int32_t last_v = INT32_MIN, last_lo = 0, last_hi = 0;   // the last row's upper row and taps
    auto expand = [&](At& a, int y, int xa, int xb) __attribute__((always_inline)) {
        a.u = t.base[FU] + t.gy[FU] * y + t.gx[FU] * xa;
        auto left = [](int64_t u) { return (low32(u >> 16) - 8) >> 4; };
        const int32_t first = left(a.u), end = left(a.u + t.gx[FU] * (xb - 1 - xa));
        const int32_t lo = std::min(first, end), hi = std::max(first, end) + 1;
        a.bv = low32(row_v(t, y) >> 16) - 8;
        const int32_t v0 = a.bv >> 4;
        int32_t wl = lo, wh = hi;
        if (last_v == v0 - 1) {
            wl = std::max(lo - std::max(last_lo - lo, 0), hi - (STQ_ROW_TEXELS / 2 - 1));
            wh = std::min(hi + std::max(hi - last_hi, 0), wl + (STQ_ROW_TEXELS / 2 - 1));
        }
        bool again = below.v == v0 && below.lo <= lo && hi < below.lo + below.n;
        const int need = (again ? 0 : hi - lo + 1) + (wh - wl + 1);
        if (txn + need > STQ_ROW_TEXELS) {
            if (n) written += run(px, n), n = 0;
            txn = 0, again = false;
        }
        if (!again) {
            expand_texels<TK>(tex, px.tx + txn, v0, lo, hi - lo + 1);
            below = {v0, lo, hi - lo + 1, txn};
            txn += hi - lo + 1;
        }
        a.i0 = below.at - below.lo;
        expand_texels<TK>(tex, px.tx + txn, v0 + 1, wl, wh - wl + 1);
        a.i1 = txn - wl;
        below = {v0 + 1, wl, wh - wl + 1, txn};
        last_v = v0, last_lo = lo, last_hi = hi;
        txn += wh - wl + 1;
    };
    auto draw_row = [&](int y, int xa, int xb) __attribute__((always_inline)) {
        At a = start(y, xa);
        if (MAY_ROWS && rows) expand(a, y, xa, xb);
        if (xb - xa < STQ_LONG_ROW) return pixels(a, xa, xb, std::true_type{});
        // A long row in runs inside one page of the frame and of the Z
        // buffer (their pages are equally wide): a pixel's address is its
        // run's page plus the next entry of the row table.
        for (int x = xa; x < xb;) {
            const uint32_t ux = static_cast<uint32_t>(x);
            const int end = std::min(xb, static_cast<int>(((ux >> WS) + 1) << WS));
            const uint32_t fpage = a.fbase + (ux >> WS) * 8192;
            const uint16_t* ft = a.ftab + (ux & WMASK);
            [[maybe_unused]] uint32_t zpage = 0;
            [[maybe_unused]] const uint16_t* zt = nullptr;
            if constexpr (ZK >= 0) zpage = a.zbase + (ux >> WS) * 8192, zt = a.ztab + (ux & WMASK);
            for (int i = 0; i < end - x; i++) {
                uint32_t za = 0;
                if constexpr (ZK >= 0) za = zpage + zt[i];
                pixel(a, za, fpage + ft[i], std::true_type{});
            }
            x = end;
        }
    };
    if (row)
        draw_row(row->y, row->xa, row->xb);
    else if (!walked)
        tri_rows(st, t, draw_row);
    if (held) {
        stq_held.n = n, stq_held.st = &st, stq_held.run = run_fn;
    } else if (n) {
        written += run(px, n);
    }
    return written;
}

}  // namespace

// Rows of one V sixteen pixels a step with AVX-512 (gs_draw_rows512.cpp):
// the triangles that tri_stq_body would draw as rows of one V, drawn
// without a batch. 16-bit Z buffers keep the batches.
template <bool IIP>
inline bool rows512_fit(const Tri& t) {
    return !stq_held_fit<IIP>(t) && stq_rows_of_one_v(t);
}
template <int TK, int ZK, bool IIP>
uint64_t tri_rows512(const State& st, const Tri& t, const StqConst& sc, __m128i flat, const Span* row);

template <int TK, bool BIL, int ZK, bool IIP, bool UV>
uint64_t tri_stq(const State& st, const Tri& t, const StqConst& sc, __m128i flat, const Span* row) {
    constexpr StqRunFn run = stq_run<TK, BIL, ZK, IIP, UV>;
    if constexpr (UV && BIL && TK >= 0)
        return tri_stq_body<TK, BIL, ZK, IIP, UV, run, stq_run<TK, BIL, ZK, IIP, UV, true>>(st, t, sc, st.ftex, flat, row);
    else
        return tri_stq_body<TK, BIL, ZK, IIP, UV, run>(st, t, sc, st.ftex, flat, row);
}

#ifdef __AVX2__
template <int TK, bool BIL, int ZK, bool IIP, bool UV>
uint64_t tri_stq_avx2(const State& st, const Tri& t, const StqConst& sc, __m128i flat, const Span* row) {
    constexpr StqRunFn run = stq_run_avx2<TK, BIL, ZK, IIP, UV>;
    if constexpr (UV && BIL && TK >= 0 && ZK != SZ16)
        if (simd.avx512 && simd.widest && rows512_fit<IIP>(t)) return tri_rows512<TK, ZK, IIP>(st, t, sc, flat, row);
    if constexpr (UV && BIL && TK >= 0)
        return tri_stq_body<TK, BIL, ZK, IIP, UV, run, stq_run_avx2<TK, BIL, ZK, IIP, UV, true>>(st, t, sc, st.ftex,
                                                                                             flat, row);
    else
        return tri_stq_body<TK, BIL, ZK, IIP, UV, run>(st, t, sc, st.ftex, flat, row);
}
#endif

}  // namespace gsdraw
