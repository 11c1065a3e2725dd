// Rows of one V sixteen pixels a step with AVX-512 (compiled with its flags;
// called only where the host has it, see tri_stq_avx2): bilinear UV
// triangles and spans along whose rows V does not change and U moves at
// most a texel a pixel (a map's tiles, sprite rows), the rows tri_stq_body
// draws from texture rows expanded once (docs/gs-steps.md).
//
// Each step is sixteen pixels of a row, aligned on sixteen columns so that
// they lie in one page of the frame and of the Z buffer, done whole in
// registers: no batch of kept pixels, since within a triangle no pixel
// reads what another writes (State::apart) and a pixel that fails the
// depth test is only a lane left out of the stores. The arithmetic is the
// batched steps', lane by lane (filter_lanes, tex_fn, fog, blend).
#include "platform/gs/gs_draw_stq.h"

// GCC 12's AVX-512 intrinsics pass _mm512_undefined_epi32() as the unused
// merge source, which its own uninitialised-use warnings flag.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace gsdraw {
namespace {

// Sixteen 64-bit lanes, as two registers of eight.
struct Wide64 {
    __m512i lo, hi;
};

// base + step × (lane − first), for lanes 0 to 15 of a step at column
// first (the same sums the pixels' running additions make, exactly).
[[gnu::always_inline]] inline Wide64 lanes64(int64_t at, int64_t step) {
    const __m512i k = _mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7);
    const __m512i lo = _mm512_add_epi64(_mm512_set1_epi64(at), _mm512_mullo_epi64(_mm512_set1_epi64(step), k));
    return {lo, _mm512_add_epi64(lo, _mm512_set1_epi64(step * 8))};
}
[[gnu::always_inline]] inline void advance(Wide64& w, int64_t step16) {
    const __m512i d = _mm512_set1_epi64(step16);
    w.lo = _mm512_add_epi64(w.lo, d), w.hi = _mm512_add_epi64(w.hi, d);
}

// The sixteen lanes' values >> 16, clamped to lo..hi, in 32-bit lanes (low
// 32 bits, as low32 takes them).
[[gnu::always_inline]] inline __m512i clamp16(const Wide64& w, int64_t lo, int64_t hi) {
    const __m512i l = _mm512_set1_epi64(lo), h = _mm512_set1_epi64(hi);
    auto one = [&](__m512i v) __attribute__((always_inline)) {
        return _mm512_cvtepi64_epi32(_mm512_min_epi64(_mm512_max_epi64(_mm512_srai_epi64(v, 16), l), h));
    };
    return _mm512_inserti64x4(_mm512_castsi256_si512(one(w.lo)), one(w.hi), 1);
}

// The same sums' (at + g × lane) >> 16 in 32-bit lanes, modulo 2^32: with
// at = 2^16 A + a and g = 2^16 G + b (a, b below 2^16) it is A + G × lane
// + ((a + b × lane) >> 16), the last sum below 2^20. Exact wherever the
// values fit 32 bits (U always; Z and F where the row needs no clamp).
struct Lanes32 {
    int64_t at, step16;
    __m512i g, b;
};
[[gnu::always_inline]] inline Lanes32 lanes32(int64_t at, int64_t step, __m512i lane) {
    return {at, step * 16, _mm512_mullo_epi32(_mm512_set1_epi32(low32(step >> 16)), lane),
            _mm512_mullo_epi32(_mm512_set1_epi32(static_cast<int>(step & 0xffff)), lane)};
}
[[gnu::always_inline]] inline __m512i high16(const Lanes32& w) {
    const __m512i a = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(w.at & 0xffff)), w.b);
    return _mm512_add_epi32(_mm512_add_epi32(_mm512_set1_epi32(low32(w.at >> 16)), w.g), _mm512_srli_epi32(a, 16));
}

// Whether plane values at x = a and x = b of a row (the ends of a linear
// run), >> 16, both lie in lo..hi: then every pixel's does, unclamped.
[[gnu::always_inline]] inline bool ends_within(int64_t at_a, int64_t at_b, int64_t lo, int64_t hi) {
    const int64_t p = at_a >> 16, q = at_b >> 16;
    return p >= lo && p <= hi && q >= lo && q <= hi;
}

// The alpha test as a range: a passes where (a - lo) < n, unsigned, the
// mask inverted after for NOTEQUAL; and the writes a failing pixel loses
// (stq_afail's).
struct AlphaRange {
    __m512i lo, n;
    int inv, ffail, zfail;
};
inline AlphaRange alpha_range(const FastConst& c) {
    const int ref = c.aref;
    int lo = 0, n = 0, inv = 0;
    switch (c.atst) {
    case ATST_NEVER: break;
    case ATST_ALWAYS: n = 256; break;
    case ATST_LESS: n = ref; break;
    case ATST_LEQUAL: n = ref + 1; break;
    case ATST_EQUAL: lo = ref, n = 1; break;
    case ATST_GEQUAL: lo = ref, n = 256 - ref; break;
    case ATST_GREATER: lo = ref + 1, n = 255 - ref; break;
    default: lo = ref, n = 1, inv = 0xffff; break;
    }
    const bool keep = c.afail == AFAIL_KEEP;
    return {_mm512_set1_epi32(lo), _mm512_set1_epi32(n), inv, keep || c.afail == AFAIL_ZB_ONLY ? ~0 : 0,
            keep || c.afail != AFAIL_ZB_ONLY ? ~0 : 0};
}

// z + zadd > zold (stq_const's one comparison) for 32-bit z and zold.
[[gnu::always_inline]] inline __mmask16 depth_pass(int64_t zadd, __m512i z, __m512i zold) {
    if (zadd == 1) return _mm512_cmpge_epu32_mask(z, zold);
    if (zadd == 0) return _mm512_cmpgt_epu32_mask(z, zold);
    return zadd > 0 ? 0xffff : 0;
}

// Texels iu0 to iu0 + n - 1 of a texture row, no wrap (texel_run): a
// decoded row as it lies; else sixteen a step, each run of one page of the
// row's table loaded at once and the texels gathered.
template <int TK>
[[gnu::always_inline]] inline void texel_run512(const FastTex& f, uint32_t rbase, uint32_t trow, int iu0, int n,
                                                uint32_t* out) {
    if (f.linear) {
        std::memcpy(out, f.m + rbase + 4 * static_cast<uint32_t>(iu0), 4 * static_cast<size_t>(n));
    } else {
        const Level& l = f.l;
        const uint16_t* const t = l.table + trow;
        const __m512i zero = _mm512_setzero_si512();
        for (int k = 0; k < n;) {
            const uint32_t iu = static_cast<uint32_t>(iu0 + k), col = iu & l.wm;
            const int cnt = std::min(n - k, static_cast<int>(l.wm + 1 - col));
            const __m512i page = _mm512_set1_epi32(static_cast<int>(rbase + (iu >> l.ws) * l.page));
            for (int j = 0; j < cnt; j += 16) {
                const __mmask16 on = static_cast<__mmask16>(cnt - j >= 16 ? 0xffff : (1u << (cnt - j)) - 1);
                const __m256i e = _mm256_maskz_loadu_epi16(on, t + col + j);
                const __m512i a = _mm512_add_epi32(page, _mm512_cvtepu16_epi32(e));
                const __m512i v = _mm512_mask_i32gather_epi32(zero, on, a, f.m, 1);
                _mm512_mask_storeu_epi32(out + k + j, on, v);
            }
            k += cnt;
        }
    }
}

// One texture row expanded to 32 bits from column lo, n texels, and room
// for the 32 entries a step loads past its first tap.
constexpr int ROW_CAP = STQ_ROW_TEXELS / 2 + 16;
struct ExpandedRow {
    int32_t v = INT32_MIN, lo = 0, n = 0;
    alignas(64) uint32_t tx[ROW_CAP + 32];
};

// Texels expanded on each side beyond a row's taps, so that the next rows
// of a triangle whose rows grow find them already there.
constexpr int ROW_MARGIN = 8;

// The row of texture row v holding columns lo..hi, expanded into whichever
// of the two is not `keep` when neither holds them.
template <int TK>
[[gnu::always_inline]] inline const ExpandedRow& texture_row(const FastTex& tex, ExpandedRow* rows,
                                                             const ExpandedRow* keep, int32_t v, int32_t lo,
                                                             int32_t hi) {
    for (int i = 0; i < 2; i++) {
        const ExpandedRow& r = rows[i];
        if (r.v == v && r.lo <= lo && hi < r.lo + r.n) return r;
    }
    ExpandedRow& r = &rows[0] == keep ? rows[1] : rows[0];
    const int32_t want = hi - lo + 1 + 2 * ROW_MARGIN;
    const int32_t n = want > ROW_CAP ? hi - lo + 1 : want;
    r.v = v, r.lo = n == want ? lo - ROW_MARGIN : lo, r.n = n;
    expand_texels<TK, texel_run512<TK>>(tex, r.tx, v, r.lo, n);
    return r;
}

// A row's two texture rows filtered vertically once for the whole row (V
// does not change along it): texel k's four channels (16 - fv) c0 + fv c1,
// as 16 c0 + fv (c1 - c0) at most 255 x 16, in the 16-bit lanes of one
// 64-bit entry. A pixel's sum of its four taps' weights is then
// 16 v0 + fu (v1 - v0) of its two entries, the same integer as the
// per-pixel filter (filter_lanes) makes, so the same >> 8.
struct FilteredRow {
    alignas(64) uint64_t tx[ROW_CAP + 32];
};

// Columns lo..hi (their entries rounded up to eight; r0 and r1 hold lo..hi
// and room past it).
[[gnu::always_inline]] inline void filter_rows(const ExpandedRow& r0, const ExpandedRow& r1, int32_t lo, int32_t hi,
                                               int fv, FilteredRow& out) {
    const uint32_t* a = r0.tx + (lo - r0.lo);
    const uint32_t* b = r1.tx + (lo - r1.lo);
    const __m512i w = _mm512_set1_epi16(static_cast<short>(fv));
    for (int i = 0; i <= hi - lo; i += 8) {
        const __m512i c0 = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i)));
        const __m512i c1 = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i)));
        _mm512_store_si512(out.tx + i, add16(slli16(c0, 4), mullo16(sub16(c1, c0), w)));
    }
}

// The filter of sixteen pixels whose left taps k (entries k - lo of the
// filtered row, in lanes) lie in kmin..kmin + 15, with fu in lanes: as
// filter_lanes gives them, pixels 4i and 4i + 1 of each 128 bits in lo,
// 4i + 2 and 4i + 3 in hi. Each pixel's two entries are two-register
// permutes of loads at kmin and kmin + 1, not gathers.
[[gnu::always_inline]] inline void filter_row_taps(const FilteredRow& r, int32_t kmin, __m512i idx, __m512i fu,
                                                   __m512i& lo, __m512i& hi) {
    const uint64_t* p = r.tx + kmin;
    const __m512i a = _mm512_loadu_si512(p), b = _mm512_loadu_si512(p + 8);
    const __m512i a1 = _mm512_loadu_si512(p + 1), b1 = _mm512_loadu_si512(p + 9);
    // Only an index's low four bits select: each pixel's index in the low
    // dword of its entry's lane; its fu in all four 16-bit lanes.
    const __m512i ilo = _mm512_shuffle_epi32(idx, _MM_PERM_BBAA), ihi = _mm512_shuffle_epi32(idx, _MM_PERM_DDCC);
    const __m512i wlo = _mm512_shuffle_epi8(fu, _mm512_broadcast_i32x4(_mm_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 4, -1, 4, -1, 4, -1, 4, -1)));
    const __m512i whi = _mm512_shuffle_epi8(fu, _mm512_broadcast_i32x4(_mm_setr_epi8(8, -1, 8, -1, 8, -1, 8, -1, 12, -1, 12, -1, 12, -1, 12, -1)));
    auto half = [&](__m512i i, __m512i wu) __attribute__((always_inline)) {
        const __m512i v0 = _mm512_permutex2var_epi64(a, i, b), v1 = _mm512_permutex2var_epi64(a1, i, b1);
        return srli16(add16(slli16(v0, 4), mullo16(sub16(v1, v0), wu)), 8);
    };
    lo = half(ilo, wlo);
    hi = half(ihi, whi);
}

// A row of a buffer in a 32-bit layout (frames, 32- and 24-bit Z): each
// aligned eight pixels lie in one 64-byte line, at the same dwords of it
// in every group of the page's row. Then a step's sixteen pixels are two
// lines loaded whole and permuted, and stored back under a mask, not
// sixteen loads and stores. Checked on the row's table; where it does not
// hold, `ok` is false and the pixels are gathered and scattered.
struct Lines {
    bool ok;
    bool ordered;      // the row's pixels take a line's dwords in their order
    __mmask16 slots;   // the dwords of a line the row's pixels take
    __m512i rd;        // lane i's dword in [line 0 | line 1]
    __m512i inv;       // the lane (of eight) whose pixel dword s of a line holds
};

[[gnu::always_inline]] inline Lines lines_of(const uint16_t* tab) {
    alignas(64) int32_t inv[16] = {}, rd[16];
    unsigned slots = 0;
    for (int i = 0; i < 8; i++) {
        const int s = (tab[i] & 63) >> 2;
        inv[s] = i, rd[i] = s, rd[i + 8] = s + 16, slots |= 1u << s;
    }
    const __m512i pat = _mm512_load_si512(rd), low4 = _mm512_set1_epi32(15);
    const __m512i first = _mm512_setr_epi32(0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, 8, 8, 8, 8);
    bool ok = __builtin_popcount(slots) == 8;
    for (int k = 0; k < 64; k += 16) {
        const __m512i e = _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(tab + k)));
        const __m512i line = _mm512_andnot_si512(_mm512_set1_epi32(63), e);
        const __mmask16 same = _mm512_cmpeq_epi32_mask(_mm512_and_si512(_mm512_srli_epi32(e, 2), low4),
                                                       _mm512_and_si512(pat, low4)) &
                               _mm512_cmpeq_epi32_mask(line, _mm512_permutexvar_epi32(first, line));
        ok = ok && same == 0xffff;
    }
    bool ordered = true;
    for (int i = 1; i < 8; i++) ordered = ordered && rd[i] > rd[i - 1];
    return {ok, ordered, static_cast<__mmask16>(slots), pat, _mm512_load_si512(inv)};
}

// The sixteen pixels of a step at page + tab[0..15] (ok lines): the two
// lines loaded and permuted.
[[gnu::always_inline]] inline __m512i lines_load(const uint8_t* m, const Lines& l, uint32_t page,
                                                 const uint16_t* tab) {
    const __m512i a = _mm512_loadu_si512(m + page + (tab[0] & ~63u));
    const __m512i b = _mm512_loadu_si512(m + page + (tab[8] & ~63u));
    return _mm512_permutex2var_epi32(a, l.rd, b);
}
// And stored: each line takes its eight lanes' values where `put` is set.
// Where the pixels take the line's dwords in their order, a line's dwords
// to store are its eight bits of `put` deposited on its slots.
[[gnu::always_inline]] inline void lines_store(uint8_t* m, const Lines& l, uint32_t page, const uint16_t* tab,
                                               __mmask16 put, __m512i v) {
    if (l.ordered) {
        const unsigned slots = l.slots;
        _mm512_mask_storeu_epi32(m + page + (tab[0] & ~63u), static_cast<__mmask16>(_pdep_u32(put & 0xffu, slots)),
                                 _mm512_permutexvar_epi32(l.inv, v));
        _mm512_mask_storeu_epi32(m + page + (tab[8] & ~63u), static_cast<__mmask16>(_pdep_u32(put >> 8, slots)),
                                 _mm512_permutexvar_epi32(_mm512_add_epi32(l.inv, _mm512_set1_epi32(8)), v));
        return;
    }
    const __m512i on = _mm512_movm_epi32(put);
    auto line = [&](int i, __m512i lanes) __attribute__((always_inline)) {
        const __mmask16 at = _mm512_movepi32_mask(_mm512_permutexvar_epi32(lanes, on)) & l.slots;
        _mm512_mask_storeu_epi32(m + page + (tab[i] & ~63u), at, _mm512_permutexvar_epi32(lanes, v));
    };
    line(0, l.inv);
    line(8, _mm512_add_epi32(l.inv, _mm512_set1_epi32(8)));
}

// Columns between a step and the one whose frame and Z lines it prefetches.
constexpr int PREFETCH = 64;

template <int TK, int ZK, bool IIP>
uint64_t rows512(const State& st, const Tri& t, const StqConst& sc, __m128i flat, const Span* span) {
    static_assert(WS32 == WS16 && ZK != SZ16);
    if (stq_held.n) stq_held_draw();
    uint8_t* const m = mem();
    const FastConst c = sc.c;
    const PixelOut o = sc.o;
    const FastTex tex = st.ftex;
    constexpr uint32_t WS = WS32, WMASK = (1u << WS) - 1, HS = HS32, HMASK = (1u << HS) - 1;
    const RowBase fr = sc.fr, zr = sc.zr;
    const bool fge = c.fge, read_frame = o.blend || o.msk, ate = c.ate;
    [[maybe_unused]] const int64_t zadd = sc.zadd;
    const __m512i zero = _mm512_setzero_si512();
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i tmask = _mm512_broadcast_i32x4(sc.tmask), fogc = _mm512_broadcast_i32x4(sc.fogc);
    const __m512i fix = _mm512_broadcast_i32x4(sc.fix);
    const __m512i amask = _mm512_broadcast_i32x4(_mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1));
    const __m512i msk = _mm512_set1_epi32(static_cast<int>(o.msk)), fba = _mm512_set1_epi32(static_cast<int>(o.fba));
    const __m512i rgb = _mm512_set1_epi32(0xffffff);
    const AlphaRange ar = alpha_range(c);
    const bool over = blends_over(o);
    const __m512i flat512 = _mm512_broadcast_i32x4(flat);
    [[maybe_unused]] const int64_t gxz = t.gx[FZ];
    const int64_t gxu = t.gx[FU], gxf = fge ? t.gx[FF] : 0;
    const bool rising = gxu >= 0;
    ExpandedRow rows[2];
    FilteredRow vrow;
    uint64_t written = 0;
    auto draw_row = [&](int y, int xa, int xb) __attribute__((always_inline)) {
        const uint32_t uy = static_cast<uint32_t>(y);
        const uint16_t* const ftab = fr.table + ((uy & HMASK) << WS);
        const uint32_t fbase = fr.base + (uy >> HS) * fr.stride;
        [[maybe_unused]] const uint16_t* ztab = nullptr;
        [[maybe_unused]] uint32_t zbase = 0;
        if constexpr (ZK >= 0) ztab = zr.table + ((uy & HMASK) << WS), zbase = zr.base + (uy >> HS) * zr.stride;
        const Lines fl = lines_of(ftab);
        [[maybe_unused]] Lines zl{};
        if constexpr (ZK >= 0) zl = lines_of(ztab);
        // The row's texture rows: its left taps' first and last columns.
        const int64_t u0 = t.base[FU] + t.gy[FU] * y + gxu * xa;
        auto left = [](int64_t u) { return (low32(u >> 16) - 8) >> 4; };
        const int32_t first = left(u0), last = left(u0 + gxu * (xb - 1 - xa));
        const int32_t lo = std::min(first, last), hi = std::max(first, last) + 1;
        const int32_t bv = low32(row_v(t, y) >> 16) - 8, v0 = bv >> 4;
        // The upper row is expanded where it does not take the lower one's
        // place (the upper row of the next row when V steps a texel).
        const ExpandedRow* lower = rows[0].v == v0 + 1 ? &rows[0] : rows[1].v == v0 + 1 ? &rows[1] : nullptr;
        const ExpandedRow& r0 = texture_row<TK>(tex, rows, lower, v0, lo, hi);
        const ExpandedRow& r1 = texture_row<TK>(tex, rows, &r0, v0 + 1, lo, hi);
        filter_rows(r0, r1, lo, hi, bv & 15, vrow);
        // Steps start at a multiple of sixteen columns.
        const int x0 = xa & ~15;
        Lanes32 u = lanes32(u0 + gxu * (x0 - xa), gxu, lane);
        // Z and F in 32-bit lanes where the row needs no clamp, else in 64.
        [[maybe_unused]] Wide64 z{}, f{};
        [[maybe_unused]] Lanes32 z32{}, f32{};
        [[maybe_unused]] bool zfit = false, ffit = false;
        if constexpr (ZK >= 0) {
            const int64_t at = t.base[FZ] + t.gy[FZ] * y;
            zfit = ends_within(at + gxz * xa, at + gxz * (xb - 1), 0, zmax_of(ZK));
            if (zfit)
                z32 = lanes32(at + gxz * x0, gxz, lane);
            else
                z = lanes64(at + gxz * x0, gxz);
        }
        if (fge) {
            const int64_t at = t.base[FF] + t.gy[FF] * y;
            ffit = ends_within(at + gxf * xa, at + gxf * (xb - 1), 0, 255);
            if (ffit)
                f32 = lanes32(at + gxf * x0, gxf, lane);
            else
                f = lanes64(at + gxf * x0, gxf);
        }
        // Gouraud colours modulo 2^32, a channel a register.
        [[maybe_unused]] __m512i ch[4], dch[4];
        [[maybe_unused]] bool cfit = true;
        if constexpr (IIP) {
            for (int k = 0; k < 4; k++) {
                const uint32_t d = static_cast<uint32_t>(t.c32[1][k]);
                const uint32_t at = static_cast<uint32_t>(t.c32[0][k]) + static_cast<uint32_t>(t.c32[2][k]) * uy +
                                    d * static_cast<uint32_t>(x0);
                const __m512i vd = _mm512_set1_epi32(static_cast<int>(d));
                ch[k] = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(at)), _mm512_mullo_epi32(vd, lane));
                dch[k] = _mm512_slli_epi32(vd, 4);
                // Every pixel of the row within 0..255 where both ends are
                // (the row's values fit 32 bits, colours_fit).
                const int32_t ca = static_cast<int32_t>(at + d * static_cast<uint32_t>(xa - x0)) >> 16;
                const int32_t cb = static_cast<int32_t>(at + d * static_cast<uint32_t>(xb - 1 - x0)) >> 16;
                cfit = cfit && ca >= 0 && ca <= 255 && cb >= 0 && cb <= 255;
            }
        }
        for (int x = x0; x < xb; x += 16) {
            // The lanes of columns xa..xb-1 (one unsigned compare).
            const __mmask16 in = _mm512_cmplt_epu32_mask(_mm512_add_epi32(_mm512_set1_epi32(x - xa), lane),
                                                         _mm512_set1_epi32(xb - xa));
            const uint32_t ux = static_cast<uint32_t>(x);
            const uint32_t fpage = fbase + (ux >> WS) * 8192;
            const uint16_t* const ft = ftab + (ux & WMASK);
            auto entries = [](const uint16_t* e) __attribute__((always_inline)) {
                return _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(e)));
            };
            // The frame's addresses, for the gathers and scatters of rows
            // whose pixels do not lie as lines.
            auto fa = [&]() __attribute__((always_inline)) {
                return _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(fpage)), entries(ft));
            };
            // The lines of the step PREFETCH columns on, whose first touch
            // would otherwise wait for memory (the layout's lines do not
            // run in the order the hardware's prefetch follows).
            if (x + PREFETCH < xb) {
                const uint32_t up = ux + PREFETCH, pf = fbase + (up >> WS) * 8192;
                const uint16_t* const pt = ftab + (up & WMASK);
                _mm_prefetch(reinterpret_cast<const char*>(m + pf + pt[0]), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(m + pf + pt[8]), _MM_HINT_T0);
                if constexpr (ZK >= 0) {
                    const uint32_t pz = zbase + (up >> WS) * 8192;
                    const uint16_t* const zt2 = ztab + (up & WMASK);
                    _mm_prefetch(reinterpret_cast<const char*>(m + pz + zt2[0]), _MM_HINT_T0);
                    _mm_prefetch(reinterpret_cast<const char*>(m + pz + zt2[8]), _MM_HINT_T0);
                }
            }
            __mmask16 keep = in;
            [[maybe_unused]] __m512i za{}, zv{};
            [[maybe_unused]] uint32_t zpage = 0;
            [[maybe_unused]] const uint16_t* zt = nullptr;
            if constexpr (ZK >= 0) {
                zpage = zbase + (ux >> WS) * 8192, zt = ztab + (ux & WMASK);
                za = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(zpage)), entries(zt));
                const __m512i zw = zl.ok ? lines_load(m, zl, zpage, zt) : _mm512_mask_i32gather_epi32(zero, in, za, m, 1);
                const __m512i zold = ZK == SZ24 ? _mm512_and_si512(zw, rgb) : zw;
                __m512i zn;
                if (zfit) {
                    zn = high16(z32);
                    z32.at += z32.step16;
                } else {
                    zn = clamp16(z, 0, zmax_of(ZK));
                    advance(z, gxz * 16);
                }
                keep &= depth_pass(zadd, zn, zold);
                zv = ZK == SZ24 ? _mm512_ternarylogic_epi32(rgb, zn, zw, 0xca) : zn;   // rgb ? zn : zw
            }
            const __m512i d = !read_frame ? zero
                              : fl.ok     ? lines_load(m, fl, fpage, ft)
                                          : _mm512_mask_i32gather_epi32(zero, keep, fa(), m, 1);
            // The taps: each pixel's left tap k, u - 8 and v - 8.
            const __m512i bu = _mm512_sub_epi32(high16(u), _mm512_set1_epi32(8));
            const __m512i k = _mm512_srai_epi32(bu, 4);
            // The smallest left tap is the first pixel's in the step, or
            // the last's where U falls (U is linear along the row).
            const int j = rising ? std::max(xa - x, 0) : std::min(xb - 1 - x, 15);
            const int32_t kmin = (low32((u.at + gxu * j) >> 16) - 8) >> 4;
            u.at += u.step16;
            const __m512i idx = _mm512_sub_epi32(k, _mm512_set1_epi32(kmin));
            __m512i tlo, thi;
            filter_row_taps(vrow, kmin - lo, idx, _mm512_and_si512(bu, _mm512_set1_epi32(15)), tlo, thi);
            __m512i col = flat512;
            if (IIP && cfit) {
                // Each channel's value is then its dword's third byte, the
                // bytes above it zero: the four bytes taken in place.
                const __m512i r = _mm512_srli_epi32(ch[0], 16), g = _mm512_srli_epi32(ch[1], 8);
                const __m512i a = _mm512_slli_epi32(ch[3], 8);
                col = _mm512_mask_blend_epi8(0x2222222222222222ull, r, g);
                col = _mm512_mask_blend_epi8(0x4444444444444444ull, col, ch[2]);
                col = _mm512_mask_blend_epi8(0x8888888888888888ull, col, a);
                for (int i = 0; i < 4; i++) ch[i] = _mm512_add_epi32(ch[i], dch[i]);
            } else if constexpr (IIP) {
                auto at = [&](int i) __attribute__((always_inline)) {
                    const __m512i v = _mm512_min_epi32(_mm512_max_epi32(_mm512_srai_epi32(ch[i], 16), zero),
                                                       _mm512_set1_epi32(255));
                    ch[i] = _mm512_add_epi32(ch[i], dch[i]);
                    return v;
                };
                const __m512i cr = at(0), cg = at(1), cb = at(2), ca = at(3);
                col = _mm512_or_si512(_mm512_or_si512(cr, _mm512_slli_epi32(cg, 8)),
                                      _mm512_or_si512(_mm512_slli_epi32(cb, 16), _mm512_slli_epi32(ca, 24)));
            }
            __m512i lo8c = lo8(col, zero), hi8c = hi8(col, zero);
            lo8c = tex_fn(lo8c, tlo, c.tfx, tmask);
            hi8c = tex_fn(hi8c, thi, c.tfx, tmask);
            if (fge) {
                __m512i fv;
                if (ffit) {
                    fv = high16(f32);
                    f32.at += f32.step16;
                } else {
                    fv = clamp16(f, 0, 255);
                    advance(f, gxf * 16);
                }
                fv = packs32(fv, fv);
                const __m512i f01 = lo16(fv, fv);
                lo8c = fog(lo8c, lo32(f01, f01), fogc, amask);
                hi8c = fog(hi8c, hi32(f01, f01), fogc, amask);
            }
            __m512i out = packus16(lo8c, hi8c);
            int fw = keep, zw = c.zwrite ? keep : 0;
            if (ate) {
                const __m512i a = _mm512_srli_epi32(out, 24);
                const int pass = _mm512_cmplt_epu32_mask(_mm512_sub_epi32(a, ar.lo), ar.n) ^ ar.inv;
                const int fail = ~pass & fw;
                fw &= ~(fail & ar.ffail), zw &= ~(fail & ar.zfail);
            }
            if (o.blend) {
                __m512i b = over
                                ? packus16(blend_over(o, lo8c, lo8(d, zero)), blend_over(o, hi8c, hi8(d, zero)))
                                : packus16(blend(o, lo8c, lo8(d, zero), fix), blend(o, hi8c, hi8(d, zero), fix));
                if (o.pabe) {
                    // Pixels with As below 0x80 keep the source colour.
                    const __mmask16 low_a =
                        _mm512_cmplt_epu32_mask(_mm512_srli_epi32(out, 24), _mm512_set1_epi32(0x80));
                    b = _mm512_mask_mov_epi32(b, low_a, out);
                }
                out = _mm512_ternarylogic_epi32(rgb, b, out, 0xca);   // rgb ? b : out
            }
            out = _mm512_or_si512(out, fba);
            if (o.msk) out = _mm512_ternarylogic_epi32(msk, d, out, 0xca);   // msk ? d : out
            if constexpr (ZK >= 0) {
                if (zw && zl.ok)
                    lines_store(m, zl, zpage, zt, static_cast<__mmask16>(zw), zv);
                else if (zw)
                    _mm512_mask_i32scatter_epi32(m, static_cast<__mmask16>(zw), za, zv, 1);
            }
            if (fl.ok)
                lines_store(m, fl, fpage, ft, static_cast<__mmask16>(fw), out);
            else
                _mm512_mask_i32scatter_epi32(m, static_cast<__mmask16>(fw), fa(), out, 1);
            written += static_cast<uint64_t>(__builtin_popcount(static_cast<unsigned>(fw) & 0xffff));
        }
    };
    if (span)
        draw_row(span->y, span->xa, span->xb);
    else
        tri_rows(st, t, draw_row);
    return written;
}

}  // namespace

template <int TK, int ZK, bool IIP>
uint64_t tri_rows512(const State& st, const Tri& t, const StqConst& sc, __m128i flat, const Span* row) {
    return rows512<TK, ZK, IIP>(st, t, sc, flat, row);
}

#define GS_ROWS512(TK, ZK)                                                                                         \
    template uint64_t tri_rows512<TK, ZK, false>(const State&, const Tri&, const StqConst&, __m128i, const Span*); \
    template uint64_t tri_rows512<TK, ZK, true>(const State&, const Tri&, const StqConst&, __m128i, const Span*);
GS_ROWS512(TK32, -1)
GS_ROWS512(TK32, SZ32)
GS_ROWS512(TK32, SZ24)
#undef GS_ROWS512

}  // namespace gsdraw

#pragma GCC diagnostic pop
