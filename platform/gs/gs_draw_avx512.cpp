// The loops built for AVX-512 F, BW, VL and DQ (compiled with their flags;
// called only where the host has them, see Simd): untextured Gouraud
// triangles as row pairs, a group's two rows one masked store.
#include "platform/gs/gs_draw_internal.h"

#include <array>

// GCC 12's AVX-512 intrinsics pass _mm512_undefined_epi32() as the unused
// merge source, which its own uninitialised-use warnings flag.
#ifdef __clang__
#define GS_AVX512_WARNINGS_OFF _Pragma("GCC diagnostic push")
#else
#define GS_AVX512_WARNINGS_OFF                                                                                         \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wuninitialized\"")                              \
        _Pragma("GCC diagnostic ignored \"-Wmaybe-uninitialized\"")
#endif


GS_AVX512_WARNINGS_OFF

namespace gsdraw {
namespace {

// row_spans with AVX-512 where every row is drawn: sixteen rows at a time,
// each edge's x = ceil(n / d) (see edge_at) in doubles, with no division
// per row: n times 1 / d, less 2^-30, rounded once (a fused multiply-add),
// then rounded up. n and d are integers far inside 53 bits, so both are
// exact, and d < 2^21; where rows use an edge, |n / d| < 2^12, so n (1 / d)
// and its rounding each miss n / d by at most 2^-41. An integer n / d = k
// thus gives a value within 2^-40 of k - 2^-30, which rounds up to k; one
// that is not an integer lies at least 1 / d > 2^-21 above the integer
// below, more than the 2^-30 taken off: either way exactly the ceiling.
// The pairs come straight from the spans' lanes, eight at a time, so the
// spans are not stored; rows of the last chunk past yb are empty (its pairs
// may reach pair (yb - y0) / 2 + 7).
// n(y) = c + s y over d, as 1 / d (r), for the edge from p to q.
struct Edge512 {
    __m512d c, s, r;
};

// 1 / (16 ey) for the edges of up to 64 rows, looked up: the division heads
// the chain of every row's crossing, and the spans head the triangle's.
// Made when compiled (correctly rounded, as the division is), so that no
// code built for AVX-512 runs before the CPU is checked.
constexpr int RECIP_ROWS = 64 * 16;
constexpr std::array<double, RECIP_ROWS> recip16 = [] {
    std::array<double, RECIP_ROWS> r{};
    for (int ey = 1; ey < RECIP_ROWS; ey++) r[static_cast<size_t>(ey)] = 1.0 / static_cast<double>(16 * int64_t{ey});
    return r;
}();

[[gnu::always_inline]] inline Edge512 edge512(const Tri& t, int p, int q) {
    const int64_t ey = t.Y[q] - t.Y[p], dx = t.X[q] - t.X[p];
    // A flat edge (ey = 0) bounds no row drawn: any value will do.
    return Edge512{_mm512_set1_pd(static_cast<double>(t.X[p] * ey - t.Y[p] * dx)),
                   _mm512_set1_pd(static_cast<double>(16 * dx)),
                   _mm512_set1_pd(ey < RECIP_ROWS ? recip16[static_cast<size_t>(ey)]
                                                  : 1.0 / static_cast<double>(16 * ey))};
}

// The left and right edges' x at eight rows y: the long edge el, and ea
// above the middle vertex (rows before ym), eb below.
[[gnu::always_inline]] inline void edges512(const Edge512& el, const Edge512& ea,
                                                                   const Edge512& eb, __m512d ym, __m256i y,
                                                                   __m256i& xl, __m256i& xr) {
    const __m512d yd = _mm512_cvtepi32_pd(y);
    const __mmask8 above = _mm512_cmp_pd_mask(yd, ym, _CMP_LT_OQ);
    const __m512d c = _mm512_mask_blend_pd(above, eb.c, ea.c), s = _mm512_mask_blend_pd(above, eb.s, ea.s),
                  r = _mm512_mask_blend_pd(above, eb.r, ea.r);
    constexpr int NEAR = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC, UP = _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC;
    const __m512d less = _mm512_set1_pd(-0x1p-30);
    xl = _mm512_cvt_roundpd_epi32(_mm512_fmadd_round_pd(_mm512_fmadd_pd(yd, el.s, el.c), el.r, less, NEAR), UP);
    xr = _mm512_cvt_roundpd_epi32(_mm512_fmadd_round_pd(_mm512_fmadd_pd(yd, s, c), r, less, NEAR), UP);
}

[[gnu::always_inline]] inline int64_t row_spans512(const State& st, const Tri& t,
                                                                          RowPairs& rp) {
    const int y0 = rp.y0;
    const Edge512 el = edge512(t, t.top, t.bot), ea = edge512(t, t.top, t.mid), eb = edge512(t, t.mid, t.bot);
    const __m512d ym = _mm512_set1_pd(t.ym);
    const __m512i sx0 = _mm512_set1_epi32(st.sx0), sx1 = _mm512_set1_epi32(st.sx1 + 1);
    const __m512i ya = _mm512_set1_epi32(t.ya), yb = _mm512_set1_epi32(t.yb);
    const __m512i no_lo = _mm512_set1_epi32(NO_SPAN.lo), no_hi = _mm512_set1_epi32(NO_SPAN.hi);
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i pick0 = _mm512_setr_epi32(0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const __m512i pick1 = _mm512_add_epi32(pick0, _mm512_set1_epi32(8));
    const __m512i not7 = _mm512_set1_epi32(~7);
    // Each pair's gl (the first lane of its two) across the 128-bit lanes:
    // pairs 0 to 3 of the chunk, then 4 to 7.
    const __m512i quad0 = _mm512_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2, 4, 4, 4, 4, 6, 6, 6, 6);
    const __m512i quad1 = _mm512_add_epi32(quad0, _mm512_set1_epi32(8));
    const __m512i vgx = _mm512_broadcast_i32x4(rp.gx), vgy = _mm512_broadcast_i32x4(rp.gy);
    // gy times the rows of pairs 0 to 3 of the chunk (quad0 is 2i in pair
    // i's lane), then of 4 to 7.
    __m512i at0 = _mm512_mullo_epi32(vgy, _mm512_add_epi32(_mm512_set1_epi32(y0), quad0));
    __m512i at1 = _mm512_add_epi32(at0, _mm512_slli_epi32(vgy, 3));
    const __m512i gy16 = _mm512_slli_epi32(vgy, 4);
    __m512i written = _mm512_setzero_si512();
    for (int k = 0; k < t.yb - y0; k += SPAN_CHUNK) {
        const __m512i y = _mm512_add_epi32(_mm512_set1_epi32(y0 + k), lane);
        __m256i l0, r0, l1, r1;
        edges512(el, ea, eb, ym, _mm512_castsi512_si256(y), l0, r0);
        edges512(el, ea, eb, ym, _mm512_extracti64x4_epi64(y, 1), l1, r1);
        const __m512i e0 = _mm512_inserti64x4(_mm512_castsi256_si512(l0), l1, 1);
        const __m512i e1 = _mm512_inserti64x4(_mm512_castsi256_si512(r0), r1, 1);
        const __m512i lo = _mm512_max_epi32(_mm512_min_epi32(e0, e1), sx0);
        const __m512i hi = _mm512_min_epi32(_mm512_max_epi32(e0, e1), sx1);
        const __mmask16 drawn = _mm512_cmplt_epi32_mask(lo, hi) & _mm512_cmpge_epi32_mask(y, ya) &
                                _mm512_cmplt_epi32_mask(y, yb);
        written = _mm512_add_epi32(written, _mm512_maskz_sub_epi32(drawn, hi, lo));
        const __m512i l = _mm512_mask_mov_epi32(no_lo, drawn, lo), h = _mm512_mask_mov_epi32(no_hi, drawn, hi);
        // Both lanes of a pair and those of the next (y0 is a multiple of
        // four: each 128-bit lane is four rows): their least lo, rounded
        // down to a group, and their greatest hi.
        __m512i ml = _mm512_min_epi32(l, _mm512_shuffle_epi32(l, _MM_PERM_CDAB));
        __m512i gh = _mm512_max_epi32(h, _mm512_shuffle_epi32(h, _MM_PERM_CDAB));
        ml = _mm512_min_epi32(ml, _mm512_shuffle_epi32(ml, _MM_PERM_BADC));
        gh = _mm512_max_epi32(gh, _mm512_shuffle_epi32(gh, _MM_PERM_BADC));
        const __m512i gl = _mm512_and_si512(ml, not7);
        const int i = k / 2;
        _mm256_store_si256(reinterpret_cast<__m256i*>(rp.gl + i), _mm512_cvtepi64_epi32(gl));
        _mm256_store_si256(reinterpret_cast<__m256i*>(rp.gh + i), _mm512_cvtepi64_epi32(gh));
        const __m512i lr = _mm512_sub_epi32(l, gl), n = _mm512_max_epi32(_mm512_sub_epi32(h, l), _mm512_setzero_si512());
        _mm512_store_si512(rp.span[i], _mm512_permutex2var_epi32(lr, pick0, n));
        _mm512_store_si512(rp.span[i + 4], _mm512_permutex2var_epi32(lr, pick1, n));
        _mm512_store_si512(rp.at[i], _mm512_add_epi32(at0, _mm512_mullo_epi32(vgx, _mm512_permutexvar_epi32(quad0, gl))));
        _mm512_store_si512(rp.at[i + 4], _mm512_add_epi32(at1, _mm512_mullo_epi32(vgx, _mm512_permutexvar_epi32(quad1, gl))));
        at0 = _mm512_add_epi32(at0, gy16), at1 = _mm512_add_epi32(at1, gy16);
    }
    return _mm512_reduce_add_epi32(written);
}

// The same with AVX-512, where the CPU has it: the 64 bytes of a group's
// two rows are one register, stored under the coverage mask, so a word the
// rows cover in part is not read back.
struct Pair512 {
    __m512i off0, off1, off2, off3, d8, lx, high, msk, put;
};

// How a group's words go through FBMSK: no mask, merged with the words read
// back, or (a mask of whole bytes, as an alpha-only or 24-bit frame's) as a
// store of the bytes written alone, which reads nothing: a triangle's
// masked read of the words its neighbour just stored in part waits for
// that store to reach the cache.
// A mask of all but the alpha (MSK_ALPHA) is stored the same way, but only
// the alpha plane is made: one register of sixteen values a group, where
// the four channels take four and their packing.
enum { MSK_NONE, MSK_MERGE, MSK_BYTES, MSK_ALPHA };

inline int msk_mode(uint32_t msk) {
    if (!msk) return MSK_NONE;
    if (msk == 0x00ffffffu) return MSK_ALPHA;
    return (msk & 0x01010101u) * 0xffu == msk ? MSK_BYTES : MSK_MERGE;
}

[[gnu::always_inline]] inline Pair512 pair512(const RowPairs& rp) {
    const __m128i gx = rp.gx, gy = rp.gy;
    const __m128i gx2 = _mm_add_epi32(gx, gx), gx4 = _mm_add_epi32(gx2, gx2);
    // 128-bit lanes [pixel | pixel + 2 | pixel + 4 | pixel + 6] of four
    // registers: row 2k pixels 0 and 1, then row 2k + 1's, so that the packs
    // leave all sixteen in storage order.
    const __m512i even = _mm512_inserti32x4(
        _mm512_inserti32x4(_mm512_inserti32x4(_mm512_setzero_si512(), gx2, 1), gx4, 2), _mm_add_epi32(gx4, gx2), 3);
    const __m512i vgx = _mm512_broadcast_i32x4(gx), vgy = _mm512_broadcast_i32x4(gy);
    Pair512 c;
    // With the plane's base folded in.
    c.off0 = _mm512_add_epi32(even, _mm512_broadcast_i32x4(rp.c0)), c.off1 = _mm512_add_epi32(c.off0, vgx),
    c.off2 = _mm512_add_epi32(c.off0, vgy), c.off3 = _mm512_add_epi32(c.off1, vgy);
    c.d8 = _mm512_broadcast_i32x4(_mm_slli_epi32(gx, 3));
    // Each stored dword's column in the group; lanes of [lo0 n0 lo1 n1] are
    // spread over the stored dwords' rows by shuffles (lo0 lo0 lo1 lo1).
    c.lx = _mm512_setr_epi32(0, 1, 0, 1, 2, 3, 2, 3, 4, 5, 4, 5, 6, 7, 6, 7);
    // A 32-bit lane's value >> 16 always fits 16 bits, so the signed pack of
    // the shifted lanes never saturates: it is their high words, which one
    // two-register word permute picks (each 128-bit lane: four from the
    // first register, then four from the second).
    alignas(64) static constexpr uint16_t HIGH_WORDS[32] = {1,  3,  5,  7,  33, 35, 37, 39, 9,  11, 13,
                                                            15, 41, 43, 45, 47, 17, 19, 21, 23, 49, 51,
                                                            53, 55, 25, 27, 29, 31, 57, 59, 61, 63};
    c.high = _mm512_load_si512(HIGH_WORDS);
    c.msk = _mm512_set1_epi32(static_cast<int>(rp.msk));
    c.put = _mm512_set1_epi32(static_cast<int>(~rp.msk));
    return c;
}

// The alpha plane alone over a group's sixteen words in storage order
// (each 128-bit lane: two pixels of row 2k, then the same two of row
// 2k + 1), with its base folded in, and its step to the next group.
struct Alpha512 {
    __m512i off, d8, lx, put;
};

[[gnu::always_inline]] inline Alpha512 alpha512(const RowPairs& rp) {
    const __m512i gx = _mm512_set1_epi32(_mm_extract_epi32(rp.gx, 3));
    const __m512i gy = _mm512_set1_epi32(_mm_extract_epi32(rp.gy, 3));
    const __m512i col = _mm512_setr_epi32(0, 1, 0, 1, 2, 3, 2, 3, 4, 5, 4, 5, 6, 7, 6, 7);
    const __m512i row = _mm512_setr_epi32(0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1);
    Alpha512 c;
    c.off = _mm512_add_epi32(_mm512_set1_epi32(_mm_extract_epi32(rp.c0, 3)),
                             _mm512_add_epi32(_mm512_mullo_epi32(gx, col), _mm512_mullo_epi32(gy, row)));
    c.d8 = _mm512_slli_epi32(gx, 3);
    c.lx = col;
    c.put = _mm512_set1_epi32(static_cast<int>(0xff000000u));
    return c;
}

// One row pair's alpha walk: its values at its first group, and the
// coverage compare's operands (as PairWalk's).
struct AlphaWalk {
    __m512i v, lxg, len;
};

[[gnu::always_inline]] inline AlphaWalk alpha_walk(const Alpha512& c, const RowPairs& rp, int i) {
    const __m512i bounds = _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(rp.span[i])));
    return AlphaWalk{_mm512_add_epi32(_mm512_set1_epi32(rp.at[i][3]), c.off),
                     _mm512_sub_epi32(c.lx, _mm512_shuffle_epi32(bounds, _MM_PERM_CCAA)),
                     _mm512_shuffle_epi32(bounds, _MM_PERM_DDBB)};
}

// The pair's group at p through a mask of all but the alpha: the channel's
// integer part clamped to 0..255 (as the packs clamp it) in the top byte,
// the only byte stored; then a step to the next group.
template <bool FBA>
[[gnu::always_inline]] inline void alpha_group(const Alpha512& c, AlphaWalk& w, uint8_t* p) {
    const __mmask16 in = _mm512_cmplt_epu32_mask(w.lxg, w.len);
    const __m512i a = _mm512_min_epi32(_mm512_max_epi32(_mm512_srai_epi32(w.v, 16), _mm512_setzero_si512()),
                                       _mm512_set1_epi32(255));
    __m512i px = _mm512_slli_epi32(a, 24);
    if constexpr (FBA) px = _mm512_or_si512(px, _mm512_set1_epi32(static_cast<int>(0x80u << 24)));
    _mm512_mask_storeu_epi8(p, _mm512_movepi8_mask(_mm512_maskz_mov_epi32(in, c.put)), px);
    w.v = _mm512_add_epi32(w.v, c.d8), w.lxg = _mm512_add_epi32(w.lxg, _mm512_set1_epi32(8));
}

// One row pair's walk: its colours at its first group and the compare's
// operands (a dword is drawn where its column less its row's first is
// below the row's length, unsigned: one compare).
struct PairWalk {
    __m512i v0, v1, v2, v3, lxg, len;
};

[[gnu::always_inline]] inline PairWalk pair_walk(const Pair512& c, const RowPairs& rp, int i) {
    const __m512i at = _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(rp.at[i])));
    const __m512i bounds = _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(rp.span[i])));
    return PairWalk{_mm512_add_epi32(at, c.off0), _mm512_add_epi32(at, c.off1), _mm512_add_epi32(at, c.off2),
                    _mm512_add_epi32(at, c.off3), _mm512_sub_epi32(c.lx, _mm512_shuffle_epi32(bounds, _MM_PERM_CCAA)),
                    _mm512_shuffle_epi32(bounds, _MM_PERM_DDBB)};
}

// The pair's group at p, then a step to the next group. Through a frame
// mask (MSK_MERGE) the bits of msk come from memory (0xd8: c ? b : a).
template <bool FBA, int MSK>
[[gnu::always_inline]] inline void pair_group(const Pair512& c, PairWalk& w, uint8_t* p) {
    const __m512i a = _mm512_permutex2var_epi16(w.v0, c.high, w.v1), b = _mm512_permutex2var_epi16(w.v2, c.high, w.v3);
    const __mmask16 in = _mm512_cmplt_epu32_mask(w.lxg, w.len);
    __m512i px = _mm512_packus_epi16(a, b);
    if constexpr (FBA) px = _mm512_or_si512(px, _mm512_set1_epi32(static_cast<int>(0x80u << 24)));
    if constexpr (MSK == MSK_MERGE) px = _mm512_ternarylogic_epi32(px, _mm512_maskz_loadu_epi32(in, p), c.msk, 0xd8);
    if constexpr (MSK == MSK_BYTES)
        _mm512_mask_storeu_epi8(p, _mm512_movepi8_mask(_mm512_maskz_mov_epi32(in, c.put)), px);
    else
        _mm512_mask_storeu_epi32(p, in, px);
    w.v0 = _mm512_add_epi32(w.v0, c.d8), w.v1 = _mm512_add_epi32(w.v1, c.d8), w.v2 = _mm512_add_epi32(w.v2, c.d8),
    w.v3 = _mm512_add_epi32(w.v3, c.d8), w.lxg = _mm512_add_epi32(w.lxg, _mm512_set1_epi32(8));
}

// Row pairs two at a time, four rows of a group being 128 bytes (pairs),
// over the columns of both: each row's walk from WALK, each group of eight
// pixels drawn by GROUP with the constants c.
template <class C, class W, W (*WALK)(const C&, const RowPairs&, int), void (*GROUP)(const C&, W&, uint8_t*)>
[[gnu::always_inline]] inline void walk_fours(const RowPairs& rp, const C& c) {
    // In locals: a store through p may alias anything in rp.
    uint8_t* const m = rp.m + rp.base;
    const uint16_t* const tab = rp.tab;
    const uint32_t rowpages = rp.rowpages;
    for (int i = 0, n = rp.pairs; i < n; i += 2) {
        const int y0 = rp.y0 + 2 * i, gl = rp.gl[i], gh = rp.gh[i];
        if (gl >= gh) continue;
        W w0 = WALK(c, rp, i), w1 = WALK(c, rp, i + 1);
        uint8_t* const row = m + (static_cast<uint32_t>(y0) >> 5) * rowpages;
        const uint16_t* const trow = tab + ((y0 & 31) << 6);
        for (int g = gl; g < gh; g += 8) {
            uint8_t* p = row + (static_cast<uint32_t>(g) >> 6) * 8192 + trow[g & 63];
            GROUP(c, w0, p);
            GROUP(c, w1, p + 64);
        }
    }
}

// Where every row is drawn; rp from row_spans512.
template <bool FBA, int MSK>
[[gnu::always_inline]] inline void fours512(const RowPairs& rp) {
    if constexpr (MSK == MSK_ALPHA)
        walk_fours<Alpha512, AlphaWalk, alpha_walk, alpha_group<FBA>>(rp, alpha512(rp));
    else
        walk_fours<Pair512, PairWalk, pair_walk, pair_group<FBA, MSK>>(rp, pair512(rp));
}

}  // namespace

void held_pairs_draw() {
    held.on = false;
    const RowPairs& rp = held.rp[held.next ^ 1];
    switch (msk_mode(rp.msk)) {
    case MSK_NONE:
        return held.fba ? fours512<true, MSK_NONE>(rp) : fours512<false, MSK_NONE>(rp);
    case MSK_MERGE:
        return held.fba ? fours512<true, MSK_MERGE>(rp) : fours512<false, MSK_MERGE>(rp);
    case MSK_ALPHA:
        return held.fba ? fours512<true, MSK_ALPHA>(rp) : fours512<false, MSK_ALPHA>(rp);
    default:
        return held.fba ? fours512<true, MSK_BYTES>(rp) : fours512<false, MSK_BYTES>(rp);
    }
}

namespace {

// Row pairs one at a time, where rows are masked or drawn in bands (where
// every row is drawn, tri_pairs_avx512 holds the triangle instead).
template <bool FBA, int MSK>
int64_t tri_pairs512(const State& st, const Tri& t) {
    RowPairs rp(st, t);
    rp.written = row_spans(st, t, rp.sp);
    pair_list(rp);
    // In locals: a store through p may alias anything in rp.
    uint8_t* const m = rp.m + rp.base;
    const uint16_t* const tab = rp.tab;
    const uint32_t rowpages = rp.rowpages;
    auto walk = [&](const auto& c, auto start, auto group) __attribute__((always_inline)) {
        for (int i = 0, n = rp.pairs; i < n; i++) {
            const int y0 = rp.y0 + 2 * i, gl = rp.gl[i], gh = rp.gh[i];
            if (gl >= gh) continue;
            auto w = start(c, rp, i);
            uint8_t* const row = m + (static_cast<uint32_t>(y0) >> 5) * rowpages;
            const uint16_t* const trow = tab + ((y0 & 31) << 6);
            for (int g = gl; g < gh; g += 8) group(c, w, row + (static_cast<uint32_t>(g) >> 6) * 8192 + trow[g & 63]);
        }
    };
    if constexpr (MSK == MSK_ALPHA)
        walk(alpha512(rp), alpha_walk, alpha_group<FBA>);
    else
        walk(pair512(rp), pair_walk, pair_group<FBA, MSK>);
    return rp.written;
}

}  // namespace

// tri_entry's row pairs with AVX-512, chosen when the state is decoded (the
// wide-SIMD switches drop the decoded state), so that a triangle pays no
// test of the CPU, the frame's layout or FBA.
template <bool FBA, bool MSK>
void tri_pairs_avx512(const State& st, const Tri& t) {
    const bool fit = pairs_fit(st, t);
    if (fit && every_row(st)) {
        RowPairs& rp = *new (&held.rp[held.next]) RowPairs(st, t, 3);
        held_draw();
        rp.written = row_spans512(st, t, rp);
        held.on = true, held.fba = FBA, held.next ^= 1;
        return void(t_pixels += static_cast<uint64_t>(rp.written));
    }
    held_draw();
    if (fit) {
        const int mode = msk_mode(st.fbmsk);
        const int64_t n = !MSK                ? tri_pairs512<FBA, MSK_NONE>(st, t)
                          : mode == MSK_ALPHA ? tri_pairs512<FBA, MSK_ALPHA>(st, t)
                          : mode == MSK_BYTES ? tri_pairs512<FBA, MSK_BYTES>(st, t)
                                              : tri_pairs512<FBA, MSK_MERGE>(st, t);
        return void(t_pixels += static_cast<uint64_t>(n));
    }
    st.tri_rest(st, t);
}

// fill_rect's runs of whole blocks through a mask: 64 bytes a step, each
// word (old & keep) | v (v holds no bit of keep).
void merge_avx512(uint8_t* p, size_t bytes, uint32_t v, uint32_t keep) {
    const __m512i k = _mm512_set1_epi32(static_cast<int>(keep)), vv = _mm512_set1_epi32(static_cast<int>(v));
    for (size_t i = 0; i < bytes; i += 64) {
        __m512i* q = reinterpret_cast<__m512i*>(p + i);
        _mm512_storeu_si512(q, _mm512_ternarylogic_epi32(_mm512_loadu_si512(q), k, vv, 0xea));
    }
}

// setq_front with a lane a triangle, eight at a time: the same integer
// arithmetic, and 2^20 / det as one correctly rounded division (the scalar
// form's 2^20 / |det|, negated, is the same double).
uint32_t setq_front512(const State& st, SetQ& q, int n) {
    const __m512i ofx = _mm512_set1_epi64(st.ofx), ofy = _mm512_set1_epi64(st.ofy);
    const __m512i sx0 = _mm512_set1_epi64(st.sx0), sx1 = _mm512_set1_epi64(st.sx1 + 1);
    const __m512i sy0 = _mm512_set1_epi64(st.sy0), sy1 = _mm512_set1_epi64(st.sy1 + 1);
    const __m512i zero = _mm512_setzero_si512(), two = _mm512_set1_epi64(2);
    auto ceil16 = [&](__m512i v) { return _mm512_sub_epi64(zero, _mm512_srai_epi64(_mm512_sub_epi64(zero, v), 4)); };
    uint32_t keep = 0, inside = 0;
    for (int b = 0; b < n; b += 8) {
        __m512i X[3], Y[3];
        for (int k = 0; k < 3; k++) {
            X[k] = _mm512_sub_epi64(
                _mm512_cvtepi32_epi64(_mm256_load_si256(reinterpret_cast<const __m256i*>(q.vx[k] + b))), ofx);
            Y[k] = _mm512_sub_epi64(
                _mm512_cvtepi32_epi64(_mm256_load_si256(reinterpret_cast<const __m256i*>(q.vy[k] + b))), ofy);
            _mm512_store_si512(q.X[k] + b, X[k]);
            _mm512_store_si512(q.Y[k] + b, Y[k]);
        }
        const __m512i ex1 = _mm512_sub_epi64(X[1], X[0]), ey1 = _mm512_sub_epi64(Y[1], Y[0]);
        const __m512i ex2 = _mm512_sub_epi64(X[2], X[0]), ey2 = _mm512_sub_epi64(Y[2], Y[0]);
        const __m512i det = _mm512_sub_epi64(_mm512_mullo_epi64(ex1, ey2), _mm512_mullo_epi64(ex2, ey1));
        _mm512_store_pd(q.inv + b, _mm512_div_pd(_mm512_set1_pd(1048576.0), _mm512_cvtepi64_pd(det)));
        const __m512i xmin = _mm512_min_epi64(_mm512_min_epi64(X[0], X[1]), X[2]);
        const __m512i xmax = _mm512_max_epi64(_mm512_max_epi64(X[0], X[1]), X[2]);
        const __m512i ymin = _mm512_min_epi64(_mm512_min_epi64(Y[0], Y[1]), Y[2]);
        const __m512i ymax = _mm512_max_epi64(_mm512_max_epi64(Y[0], Y[1]), Y[2]);
        const __m512i cxmin = ceil16(xmin), cxmax = ceil16(xmax);
        const __m512i xa = _mm512_max_epi64(cxmin, sx0), xb = _mm512_min_epi64(cxmax, sx1);
        const __m512i ya = _mm512_max_epi64(ceil16(ymin), sy0), yb = _mm512_min_epi64(ceil16(ymax), sy1);
        const __mmask8 live = static_cast<__mmask8>(n - b >= 8 ? 0xff : (1u << (n - b)) - 1);
        const __mmask8 k = _mm512_mask_cmpneq_epi64_mask(
            _mm512_mask_cmplt_epi64_mask(_mm512_mask_cmplt_epi64_mask(live, ya, yb), xa, xb), det, zero);
        keep |= uint32_t{k} << b;
        inside |= uint32_t{_mm512_mask_cmple_epi64_mask(_mm512_cmpge_epi64_mask(cxmin, sx0), cxmax, sx1)} << b;
        // The vertices by Y, swapped as the scalar form swaps them (ties
        // keep their order).
        __m512i yt = Y[0], ym = Y[1], yl = Y[2];
        __m512i it = zero, im = _mm512_set1_epi64(1), il = two;
        auto swap = [](__mmask8 m, __m512i& a, __m512i& c) {
            const __m512i t = _mm512_mask_blend_epi64(m, a, c);
            c = _mm512_mask_blend_epi64(m, c, a), a = t;
        };
        __mmask8 m = _mm512_cmplt_epi64_mask(ym, yt);
        swap(m, yt, ym), swap(m, it, im);
        m = _mm512_cmplt_epi64_mask(yl, yt);
        swap(m, yt, yl), swap(m, it, il);
        m = _mm512_cmplt_epi64_mask(yl, ym);
        swap(m, ym, yl), swap(m, im, il);
        const __m512i order = _mm512_or_si512(it, _mm512_or_si512(_mm512_slli_epi64(im, 2), _mm512_slli_epi64(il, 4)));
        const __m512i ext = _mm512_add_epi64(
            _mm512_srai_epi64(_mm512_add_epi64(_mm512_sub_epi64(xmax, xmin), _mm512_sub_epi64(ymax, ymin)), 4), two);
        auto put = [b](int32_t* to, __m512i v) {
            _mm256_store_si256(reinterpret_cast<__m256i*>(to + b), _mm512_cvtepi64_epi32(v));
        };
        put(q.ya, ya), put(q.yb, yb), put(q.ym, _mm512_max_epi64(ceil16(ym), ya)), put(q.xa, xa), put(q.xb, xb);
        put(q.ext, ext), put(q.order, order);
    }
    q.inside = inside;
    return keep;
}

template void tri_pairs_avx512<false, false>(const State& st, const Tri& t);
template void tri_pairs_avx512<true, false>(const State& st, const Tri& t);
template void tri_pairs_avx512<false, true>(const State& st, const Tri& t);
template void tri_pairs_avx512<true, true>(const State& st, const Tri& t);

#pragma GCC diagnostic pop

}  // namespace gsdraw
