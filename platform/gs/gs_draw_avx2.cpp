// The loops built for AVX2 (compiled with its flags; called only where the
// host has it, see Simd): the copy loops' eight-pixel filter, Gouraud
// colours eight at a time, and untextured Gouraud triangles as row pairs.
#include "platform/gs/gs_draw_internal.h"
#include "platform/gs/gs_draw_lanes.h"

namespace gsdraw {

// The copy loops' eight pixels a step (see filter_store): pixels 4-7 sit
// where pixels 0-3 sit in the other half and take the same dither. Returns
// the pixels done (a multiple of eight); the four-pixel loop does the rest.
template <bool BIL, int FK>
int filter_wide(const CopyOut& co, __m128i dlo4, __m128i dhi4, const uint32_t* ta, const uint32_t* tb, uint32_t fv,
                int n, uint32_t* out) {
    const __m256i w0 = _mm256_set1_epi16(static_cast<short>(16 - fv)), w1 = _mm256_set1_epi16(static_cast<short>(fv));
    const __m256i dlo = _mm256_broadcastsi128_si256(dlo4), dhi = _mm256_broadcastsi128_si256(dhi4);
    int i = 0;
    for (; i + 8 <= n; i += 8) filter_lanes<BIL, FK>(co, w0, w1, dlo, dhi, ta, tb, i, out);
    return i;
}

template int filter_wide<false, SZ32>(const CopyOut&, __m128i, __m128i, const uint32_t*, const uint32_t*, uint32_t, int,
                                      uint32_t*);
template int filter_wide<true, SZ32>(const CopyOut&, __m128i, __m128i, const uint32_t*, const uint32_t*, uint32_t, int,
                                     uint32_t*);
template int filter_wide<false, SZ16>(const CopyOut&, __m128i, __m128i, const uint32_t*, const uint32_t*, uint32_t, int,
                                      uint32_t*);
template int filter_wide<true, SZ16>(const CopyOut&, __m128i, __m128i, const uint32_t*, const uint32_t*, uint32_t, int,
                                     uint32_t*);

// Eight pixels a step with AVX2 (where the CPU has it): lanes [p | p + 4d]
// of four registers, so that the packs, which work within each 128-bit
// half, leave pixels 0-3 in the low half and 4-7 in the high one.
void colours_wide(const Colours& c, __m128i p, int n, uint32_t* out) {
    const __m256i d8 = _mm256_broadcastsi128_si256(_mm_add_epi32(c.d4, c.d4));
    const __m128i p4 = _mm_add_epi32(p, c.d4);
    __m256i v0 = _mm256_set_m128i(p4, p), v1 = _mm256_set_m128i(_mm_add_epi32(p4, c.off[1]), _mm_add_epi32(p, c.off[1]));
    __m256i v2 = _mm256_set_m128i(_mm_add_epi32(p4, c.off[2]), _mm_add_epi32(p, c.off[2]));
    __m256i v3 = _mm256_set_m128i(_mm_add_epi32(p4, c.off[3]), _mm_add_epi32(p, c.off[3]));
    for (int i = 0; i < n; i += 8) {
        __m256i a = _mm256_packs_epi32(_mm256_srai_epi32(v0, 16), _mm256_srai_epi32(v1, 16));
        __m256i b = _mm256_packs_epi32(_mm256_srai_epi32(v2, 16), _mm256_srai_epi32(v3, 16));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(a, b));
        v0 = _mm256_add_epi32(v0, d8), v1 = _mm256_add_epi32(v1, d8), v2 = _mm256_add_epi32(v2, d8),
        v3 = _mm256_add_epi32(v3, d8);
    }
}

// Untextured Gouraud triangles into a 32-bit frame with no depth test,
// blend, fog or alpha test, with AVX2: rows 2k and 2k + 1 of an aligned
// group of eight pixels fill 64 bytes (pairs, checked on the layout's
// table), so a step makes the sixteen colours of both rows in storage order
// as two 32-byte words and stores them whole, reading back first only a
// word the rows cover in part, or every word through a frame mask (whose
// bits are kept from memory). The coverage of each row is tri_rows' own;
// a colour is the plane's value modulo 2^32, exact when every drawn value
// fits (colours_fit), with channel()'s clamp from the two saturating packs.
// Takes only triangles that pairs_fit.
namespace {

[[gnu::always_inline]] inline __m256i pair_colours(__m256i c, const __m256i* off) {
    __m256i a = _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(c, off[0]), 16),
                                   _mm256_srai_epi32(_mm256_add_epi32(c, off[1]), 16));
    __m256i b = _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(c, off[2]), 16),
                                   _mm256_srai_epi32(_mm256_add_epi32(c, off[3]), 16));
    return _mm256_packus_epi16(a, b);
}

// The pixels of px whose lanes lie in [lo, hi) (lane x: lx), stored at p;
// with MSK, only their bits outside msk.
template <bool MSK>
[[gnu::always_inline]] inline void pair_store(uint8_t* p, __m256i px, __m256i lx, __m256i lo, __m256i hi,
                                              __m256i msk) {
    const __m256i in = _mm256_andnot_si256(_mm256_cmpgt_epi32(lo, lx), _mm256_cmpgt_epi32(hi, lx));
    const int bits = _mm256_movemask_ps(_mm256_castsi256_ps(in));
    if constexpr (MSK) {
        if (bits) {
            const __m256i keep = _mm256_or_si256(_mm256_xor_si256(in, _mm256_set1_epi32(-1)), msk);
            const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p),
                                _mm256_or_si256(_mm256_and_si256(old, keep), _mm256_andnot_si256(keep, px)));
        }
    } else if (bits == 0xff)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), px);
    else if (bits)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p),
                            _mm256_blendv_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), px, in));
}

}  // namespace

// The pairs from the spans.
void pair_list(RowPairs& rp) {
    for (int i = 0; i < rp.pairs; i++) {
        const RowSpan s0 = rp.sp[2 * i], s1 = rp.sp[2 * i + 1];
        const int gl = std::min(s0.lo, s1.lo) & ~7;
        rp.gl[i] = gl, rp.gh[i] = std::max(s0.hi, s1.hi);
        const __m128i g = _mm_set1_epi32(gl), v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rp.sp + 2 * i));
        const __m128i n = _mm_max_epi32(_mm_sub_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 0, 0))), _mm_setzero_si128());
        _mm_store_si128(reinterpret_cast<__m128i*>(rp.span[i]), _mm_blend_epi32(_mm_sub_epi32(v, g), n, 0b1010));
        _mm_store_si128(reinterpret_cast<__m128i*>(rp.at[i]),
                        _mm_add_epi32(_mm_mullo_epi32(rp.gy, _mm_set1_epi32(rp.y0 + 2 * i)), _mm_mullo_epi32(rp.gx, g)));
    }
}

int64_t row_spans(const State& st, const Tri& t, RowSpan* sp) {
    const int sx0 = st.sx0, sx1 = st.sx1, y0 = t.ya & ~1;
    const bool every = every_row(st);
    sp[0] = NO_SPAN, sp[t.yb - y0] = NO_SPAN;
    EdgeStep el = edge_at(t.X, t.Y, t.top, t.bot, t.ya);
    int64_t written = 0;
    // Rows above the middle vertex end on the top-middle edge, the rest on
    // the middle-bottom one; the long edge runs the whole height.
    auto rows = [&](EdgeStep er, int from, int to) {
        for (int y = from; y < to; y++, el.step(), er.step()) {
            const int e0 = static_cast<int>(el.x), e1 = static_cast<int>(er.x);
            const int xa = std::max(std::min(e0, e1), sx0), xb = std::min(std::max(e0, e1), sx1 + 1);
            const bool drawn = xa < xb && (every || row_drawn(st, y));
            sp[y - y0] = drawn ? RowSpan{xa, xb} : NO_SPAN;
            written += drawn ? xb - xa : 0;
        }
    };
    const int ym = std::min(t.ym, t.yb);
    if (t.ya < ym) rows(edge_at(t.X, t.Y, t.top, t.mid, t.ya), t.ya, ym);
    if (ym < t.yb) rows(edge_at(t.X, t.Y, t.mid, t.bot, ym), ym, t.yb);
    return written;
}

namespace {

template <bool MSK>
int64_t tri_pairs_of(const State& st, const Tri& t, uint32_t fba) {
    RowPairs rp(st, t);
    rp.written = row_spans(st, t, rp.sp);
    pair_list(rp);
    const __m128i gx = rp.gx, gy = rp.gy;
    const __m128i gx2 = _mm_add_epi32(gx, gx), gx3 = _mm_add_epi32(gx2, gx);
    // Lanes [pixel | pixel + 2] of four registers: row 2k pixels 0 and 1,
    // then row 2k + 1's, so that the packs leave them in storage order.
    const __m256i off[4] = {_mm256_set_m128i(gx2, _mm_setzero_si128()), _mm256_set_m128i(gx3, gx),
                            _mm256_set_m128i(_mm_add_epi32(gx2, gy), gy),
                            _mm256_set_m128i(_mm_add_epi32(gx3, gy), _mm_add_epi32(gx, gy))};
    const __m256i d4 = _mm256_broadcastsi128_si256(_mm_slli_epi32(gx, 2));
    const __m256i d8 = _mm256_broadcastsi128_si256(_mm_slli_epi32(gx, 3));
    const __m256i orv = _mm256_set1_epi32(static_cast<int>(fba)), msk = _mm256_set1_epi32(static_cast<int>(rp.msk));
    // Each stored dword's column in the group, and its row of the two.
    const __m256i lx0 = _mm256_setr_epi32(0, 1, 0, 1, 2, 3, 2, 3), lx1 = _mm256_setr_epi32(4, 5, 4, 5, 6, 7, 6, 7);
    const __m256i eight = _mm256_set1_epi32(8);
    // Lanes of [lo0 hi0 lo1 hi1] spread over the stored dwords' rows.
    const __m256i pick_lo = _mm256_setr_epi32(0, 0, 2, 2, 0, 0, 2, 2), pick_hi = _mm256_setr_epi32(1, 1, 3, 3, 1, 1, 3, 3);
    // In locals: a store through p may alias anything in rp.
    uint8_t* const m = rp.m + rp.base;
    const uint16_t* const tab = rp.tab;
    const uint32_t rowpages = rp.rowpages;
    const __m128i c0 = rp.c0;
    for (int i = 0, n = rp.pairs; i < n; i++) {
        const int y0 = rp.y0 + 2 * i, gl = rp.gl[i], gh = rp.gh[i];
        if (gl >= gh) continue;
        const __m128i span = _mm_load_si128(reinterpret_cast<const __m128i*>(rp.span[i]));
        const __m128i at = _mm_load_si128(reinterpret_cast<const __m128i*>(rp.at[i]));
        __m256i c = _mm256_broadcastsi128_si256(_mm_add_epi32(c0, at));
        const __m256i bounds = _mm256_castsi128_si256(span);
        __m256i lov = _mm256_permutevar8x32_epi32(bounds, pick_lo);
        __m256i hiv = _mm256_add_epi32(lov, _mm256_permutevar8x32_epi32(bounds, pick_hi));
        uint8_t* const row = m + (static_cast<uint32_t>(y0) >> 5) * rowpages;
        const uint16_t* const trow = tab + ((y0 & 31) << 6);
        for (int g = gl; g < gh; g += 8) {
            uint8_t* p = row + (static_cast<uint32_t>(g) >> 6) * 8192 + trow[g & 63];
            pair_store<MSK>(p, _mm256_or_si256(pair_colours(c, off), orv), lx0, lov, hiv, msk);
            pair_store<MSK>(p + 32, _mm256_or_si256(pair_colours(_mm256_add_epi32(c, d4), off), orv), lx1, lov, hiv, msk);
            c = _mm256_add_epi32(c, d8), lov = _mm256_sub_epi32(lov, eight), hiv = _mm256_sub_epi32(hiv, eight);
        }
    }
    return rp.written;
}

}  // namespace

int64_t tri_pairs(const State& st, const Tri& t, uint32_t fba) {
    return st.fbmsk ? tri_pairs_of<true>(st, t, fba) : tri_pairs_of<false>(st, t, fba);
}

}  // namespace gsdraw
