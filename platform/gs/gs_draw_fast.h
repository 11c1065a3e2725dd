// The fast span and triangle loops (SSE2), one instance per state they are
// made for: each group of instances is built in a file of its own (see
// CMakeLists.txt), since together they are the rasteriser's longest build.
#pragma once
#include <array>
#include <type_traits>

#include "platform/gs/gs_draw_internal.h"
#include "platform/gs/gs_draw_lanes.h"
#include "platform/gs/gs_draw_stq.h"

namespace gsdraw {
namespace {

// The common cases: a PSMCT32 frame without masks, tests other than depth,
// fog or dithering; 32-bit texels sampled at level 0. Everything
// the loop reads is copied into locals first: stores into local memory may
// alias any byte, which would make the compiler reload the state each pixel.

// The filter's second tap on an axis, after the first (i0 = tap i): none of
// weight 0 is read, so a copy's taps stay inside the rows and columns it
// covers and a copy into the buffer that follows its texture can be drawn
// in bands (see sprite_texture_pages). Its product was 0: no value changes.
inline uint32_t fast_tap1(uint32_t i0, int i, uint32_t frac, bool clamp, int a, int b) {
    return frac ? fast_wrap(i + 1, clamp, a, b) : i0;
}


template <int TK>
inline uint32_t fast_texel(const FastTex& f, uint32_t u, uint32_t v) {
    return texel_at<TK>(f, f.l.at(u, v));
}

template <int TK, bool BIL>
[[gnu::always_inline]] inline uint32_t fast_sample(const FastTex& f, int u, int v) {
    if constexpr (!BIL) {
        return fast_texel<TK>(f, fast_wrap(u >> 4, f.uclamp, f.ua, f.ub), fast_wrap(v >> 4, f.vclamp, f.va, f.vb));
    } else {
        int bu = u - 8, bv = v - 8;
        uint32_t fu = static_cast<uint32_t>(bu & 15), fv = static_cast<uint32_t>(bv & 15);
        int u0 = bu >> 4, v0 = bv >> 4;
        uint32_t iu0 = fast_wrap(u0, f.uclamp, f.ua, f.ub), iu1 = fast_tap1(iu0, u0, fu, f.uclamp, f.ua, f.ub);
        uint32_t iv0 = fast_wrap(v0, f.vclamp, f.va, f.vb), iv1 = fast_tap1(iv0, v0, fv, f.vclamp, f.va, f.vb);
        // The two rows and two columns are resolved once each.
        const Level& l = f.l;
        uint32_t r0 = l.base + (iv0 >> l.hs) * l.rowpages, r1 = l.base + (iv1 >> l.hs) * l.rowpages;
        uint32_t t0 = (iv0 & l.hm) << l.ws, t1 = (iv1 & l.hm) << l.ws;
        uint32_t p0 = (iu0 >> l.ws) * l.page, p1 = (iu1 >> l.ws) * l.page;
        uint32_t k0 = iu0 & l.wm, k1 = iu1 & l.wm;
        auto get = [&](uint32_t row, uint32_t trow, uint32_t col, uint32_t k) {
            return texel_at<TK>(f, (row + col + l.table[trow | k]) & l.amask);
        };
        uint32_t c00 = get(r0, t0, p0, k0), c10 = get(r0, t0, p1, k1);
        uint32_t c01 = get(r1, t1, p0, k0), c11 = get(r1, t1, p1, k1);
        uint32_t w00 = (16 - fu) * (16 - fv), w10 = fu * (16 - fv), w01 = (16 - fu) * fv, w11 = fu * fv;
        // Two channels at a time: red and blue, then green and alpha.
        uint32_t rb = ((c00 & 0xff00ff) * w00 + (c10 & 0xff00ff) * w10 + (c01 & 0xff00ff) * w01 +
                       (c11 & 0xff00ff) * w11) >> 8 & 0xff00ff;
        uint32_t ga = (((c00 >> 8) & 0xff00ff) * w00 + ((c10 >> 8) & 0xff00ff) * w10 + ((c01 >> 8) & 0xff00ff) * w01 +
                       ((c11 >> 8) & 0xff00ff) * w11) & 0xff00ff00;
        return rb | ga;
    }
}

// A textured sprite row with a constant V (FST, flat, no depth test, no fog
// or alpha test): the texture rows are resolved once for the span, and a
// bilinear filter whose horizontal weight stays 0 (U stepping whole texels
// from a texel centre, as a 1:1 copy does) reads two texels, not four.
// Same arithmetic as fast_sample, so the same pixels.
template <int TK, bool BIL, bool TWO>
[[gnu::always_inline]] inline uint32_t row_sample(const FastTex& f, uint32_t r0, uint32_t t0, uint32_t r1, uint32_t t1,
                                                  uint32_t fv, int u) {
    const Level& l = f.l;
    auto get = [&](uint32_t row, uint32_t trow, uint32_t iu) {
        return texel_at<TK>(f, (row + (iu >> l.ws) * l.page + l.table[trow | (iu & l.wm)]) & l.amask);
    };
    if constexpr (!BIL) {
        return get(r0, t0, fast_wrap(u >> 4, f.uclamp, f.ua, f.ub));
    } else {
        int bu = u - 8;
        int u0 = bu >> 4;
        uint32_t iu0 = fast_wrap(u0, f.uclamp, f.ua, f.ub);
        uint32_t c00 = get(r0, t0, iu0), c01 = get(r1, t1, iu0);
        if constexpr (TWO) {
            // The weights are 16 (16 - fv) and 16 fv: the common 16 comes out
            // of the shift and the mask, exactly.
            uint32_t rb = ((c00 & 0xff00ff) * (16 - fv) + (c01 & 0xff00ff) * fv) >> 4 & 0xff00ff;
            uint32_t ga = (((c00 >> 8) & 0xff00ff) * (16 - fv) + ((c01 >> 8) & 0xff00ff) * fv) << 4 & 0xff00ff00;
            return rb | ga;
        } else {
            uint32_t fu = static_cast<uint32_t>(bu & 15);
            uint32_t iu1 = fast_tap1(iu0, u0, fu, f.uclamp, f.ua, f.ub);
            uint32_t c10 = get(r0, t0, iu1), c11 = get(r1, t1, iu1);
            uint32_t w00 = (16 - fu) * (16 - fv), w10 = fu * (16 - fv), w01 = (16 - fu) * fv, w11 = fu * fv;
            uint32_t rb = ((c00 & 0xff00ff) * w00 + (c10 & 0xff00ff) * w10 + (c01 & 0xff00ff) * w01 +
                           (c11 & 0xff00ff) * w11) >> 8 & 0xff00ff;
            uint32_t ga = (((c00 >> 8) & 0xff00ff) * w00 + ((c10 >> 8) & 0xff00ff) * w10 +
                           ((c01 >> 8) & 0xff00ff) * w01 + ((c11 >> 8) & 0xff00ff) * w11) & 0xff00ff00;
            return rb | ga;
        }
    }
}

// The texture functions the fast loops take: MODULATE (tfx 0) or DECAL.
[[gnu::always_inline]] inline void modulate_or_decal(uint32_t tx, Tfx tfx, bool tcc, int& r, int& g, int& b, int& a) {
    int tr = tx & 255, tg = (tx >> 8) & 255, tb = (tx >> 16) & 255, ta = tx >> 24;
    if (tfx == TFX_MODULATE) {
        r = clamp255((r * tr) >> 7), g = clamp255((g * tg) >> 7), b = clamp255((b * tb) >> 7);
        if (tcc) a = clamp255((a * ta) >> 7);
    } else {
        r = tr, g = tg, b = tb;
        if (tcc) a = ta;
    }
}

// A 32-bit frame pixel written through FBMSK (the bits of msk kept).
[[gnu::always_inline]] inline void put32(uint8_t* m, uint32_t addr, uint32_t px, uint32_t msk) {
    wr32(m, addr, msk ? (px & ~msk) | (rd32(m, addr) & msk) : px);
}

// keep: bits of a 32-bit frame pixel kept besides FBMSK's (the alpha of
// RGB_ONLY's failing pixels).
template <int FK, bool ABE>
[[gnu::always_inline]] inline void put_pixel(uint8_t* m, uint32_t addr, const PixelOut& o, int x, int r, int g, int b,
                                             int a, uint32_t keep = 0) {
    if constexpr (ABE) {
        if (o.blend && !(o.pabe && a < 0x80)) {
            uint32_t cd = FK == SZ16 ? frame_rgba(SZ16, rd16(m, addr)) : rd32(m, addr);
            int c = o.bc == BLEND_AS ? a : o.bc == BLEND_AD ? static_cast<int>(cd >> 24) : o.fix;
            // Per channel in registers: an array here would live on the stack.
            auto mix = [&](int cs, int cdv) {
                auto sel = [&](BlendColour s) { return s == BLEND_CS ? cs : s == BLEND_CD ? cdv : 0; };
                int va = sel(o.ba), vb = sel(o.bb), vd = sel(o.bd);
                return (((va - vb) * c) >> 7) + vd;
            };
            r = mix(r, static_cast<int>(cd & 255)), g = mix(g, static_cast<int>((cd >> 8) & 255)),
            b = mix(b, static_cast<int>((cd >> 16) & 255));
            if constexpr (FK != SZ16) {
                if (o.colclamp)
                    r = clamp255(r), g = clamp255(g), b = clamp255(b);
                else
                    r &= 255, g &= 255, b &= 255;
            }
        }
    }
    uint32_t a32 = static_cast<uint32_t>(a) << 24 | o.fba;
    if constexpr (FK == SZ16) {
        int d = o.dm[x & 3];
        r += d, g += d, b += d;
        if (o.colclamp)
            r = clamp255(r), g = clamp255(g), b = clamp255(b);
        else
            r &= 255, g &= 255, b &= 255;
        uint16_t h = static_cast<uint16_t>(r >> 3 | (g >> 3) << 5 | (b >> 3) << 10 | (a32 >> 31) << 15);
        if (o.msk16) h = static_cast<uint16_t>((h & ~o.msk16) | (rd16(m, addr) & o.msk16));
        wr16(m, addr, h);
    } else {
        put32(m, addr, static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 | a32,
              o.msk | keep);
    }
}

constexpr int MAX_COPY = 256;   // widest span the copy loops take
constexpr int NO_DITHER[4] = {};

// Visits pixels x0 .. x0 + n - 1 of a buffer row a page run at a time, the
// run's page resolved and wrapped once: one(i, p) for pixel x0 + i at p, or
// group(i, p, t) for the aligned group of G (4 or 16) from x0 + i, p its
// page and t the row table at its first pixel: the four pixels of a quad lie
// at p + t[0] + 0, 4, 16 and 20 (one look-up for four). A page that reaches
// past the end of memory goes pixel by pixel, each address wrapped.
template <int G = 4, class P, class One, class Group>
[[gnu::always_inline]] inline void row_walk(const Row& r, P* m, int x0, int n, One one, Group group) {
    for (int i = 0; i < n;) {
        uint32_t x = static_cast<uint32_t>(x0 + i);
        uint32_t pb = (r.base + (x >> r.ws) * r.page) & r.amask;
        int k = static_cast<int>(x & r.wmask), run = static_cast<int>(r.wmask) + 1 - k;
        if (run > n - i) run = n - i;
        const uint16_t* t = r.row + k;
        int j = 0;
        if (r.quads && pb + r.page <= GS_MEM_SIZE) {
            P* p = m + pb;
            for (; j < run && ((k + j) & (G - 1)); j++) one(i + j, p + t[j]);
            for (; j + G <= run; j += G) group(i + j, p, t + j);
            for (; j < run; j++) one(i + j, p + t[j]);
        } else {
            for (; j < run; j++) one(i + j, m + ((pb + t[j]) & r.amask));
        }
        i += run;
    }
}

// A texture row read in order: n texels from column iu0 on, no wrap.
template <int TK>
inline void fetch_row(const FastTex& f, uint32_t rbase, uint32_t trow, int iu0, int n, uint32_t* out) {
    const Level& l = f.l;
    if constexpr (TK == TK32)
        if (f.linear)
            return void(std::memcpy(out, f.m + rbase + 4 * static_cast<uint32_t>(iu0), 4 * static_cast<size_t>(n)));
    const Row r{l.table + trow, rbase, l.page, l.wm, l.amask, l.ws, l.quads, false};
    row_walk(
        r, f.m, iu0, n, [&](int i, const uint8_t* p) { out[i] = texel_at<TK>(f, static_cast<uint32_t>(p - f.m)); },
        [&](int i, const uint8_t* pg, const uint16_t* t) {
            const uint8_t* p = pg + *t;
            if constexpr (TK == TK32) {
                std::memcpy(out + i, p, 8);
                std::memcpy(out + i + 2, p + 16, 8);
            } else {
                out[i] = f.pal[p[0]], out[i + 1] = f.pal[p[4]], out[i + 2] = f.pal[p[16]], out[i + 3] = f.pal[p[20]];
            }
        });
}

// Filters n texels of one or two texture rows read in order (ta, tb; V
// weight fv), dithers and packs them four at a time, and stores them at
// pixels x0 on of a frame row. Lane by lane the arithmetic of row_sample and
// put_pixel: the product 16 (16 - fv) c0 + 16 fv c1 shifted right 8 is
// (16 - fv) c0 + fv c1 shifted right 4, and packing with unsigned
// saturation is the 0..255 clamp.

template <bool BIL, int FK>
void filter_store(uint8_t* m, const CopyOut& co, const int* dm, const uint32_t* ta, const uint32_t* tb, uint32_t fv,
                  const Row& frow, int x0, int n) {
    const __m128i w0 = _mm_set1_epi16(static_cast<short>(16 - fv)), w1 = _mm_set1_epi16(static_cast<short>(fv));
    // The dither of four pixels in a row repeats every four pixels.
    auto dither = [&](int k0) {
        short d0 = static_cast<short>(dm[(x0 + k0) & 3]), d1 = static_cast<short>(dm[(x0 + k0 + 1) & 3]);
        return _mm_setr_epi16(d0, d0, d0, 0, d1, d1, d1, 0);
    };
    const __m128i dlo = dither(0), dhi = dither(2);
    alignas(16) uint32_t out[MAX_COPY + 4];
    int i = simd.avx2 && simd.wide ? filter_wide<BIL, FK>(co, dlo, dhi, ta, tb, fv, n, out) : 0;
    for (; i < n; i += 4) filter_lanes<BIL, FK>(co, w0, w1, dlo, dhi, ta, tb, i, out);
    // Stored a page-row run at a time: the run's page is resolved once.
    // Through FBMSK each word stored keeps the mask's bits of the one it
    // replaces (16-bit pixels: the bits the pixel stores).
    const uint32_t msk = FK == SZ16 ? co.msk16 * 0x10001u : co.msk;
    const __m128i mv = _mm_set1_epi32(static_cast<int>(msk));
    auto one = [&](int i, uint8_t* p) {
        if constexpr (FK == SZ16)
            wr16(p, 0, static_cast<uint16_t>(msk ? (out[i] & ~msk) | (rd16(p, 0) & msk) : out[i]));
        else
            wr32(p, 0, msk ? (out[i] & ~msk) | (rd32(p, 0) & msk) : out[i]);
    };
    // Two 8-byte halves, p and p + 16, of words w through the mask.
    auto halves = [&](uint8_t* p, __m128i w) __attribute__((always_inline)) {
        if (msk) {
            const __m128i old = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 16)));
            w = _mm_or_si128(_mm_andnot_si128(mv, w), _mm_and_si128(mv, old));
        }
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), w);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16), _mm_srli_si128(w, 8));
    };
    if constexpr (FK == SZ16) {
        // Pixels x and x + 8 share a word: sixteen pixels are four 8-byte
        // stores.
        if (frow.halves) {
            row_walk<16>(frow, m, x0, n, one, [&](int i, uint8_t* pg, const uint16_t* t) {
                for (int h = 0; h < 8; h += 4) {
                    __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i + h));
                    __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i + h + 8));
                    halves(pg + t[h], _mm_or_si128(lo, _mm_slli_epi32(hi, 16)));
                }
            });
            return;
        }
    }
    row_walk(
        frow, m, x0, n, one,
        [&](int i, uint8_t* pg, const uint16_t* t) {
            uint8_t* p = pg + *t;
            if constexpr (FK == SZ16) {
                one(i, p), one(i + 1, p + 4), one(i + 2, p + 16), one(i + 3, p + 20);
            } else {
                halves(p, _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i)));
            }
        });
}

inline CopyOut copy_out(const State& st, const PixelOut& o, int a) {
    bool tcc = st.tex.tcc;
    CopyOut c;
    c.keep = _mm_set1_epi32(static_cast<int>(0xffffffu | (tcc ? 0xff000000u : 0)));
    c.orv = _mm_set1_epi32(static_cast<int>((tcc ? 0 : static_cast<uint32_t>(a) << 24) | o.fba));
    c.colclamp = o.colclamp;
    c.msk = o.msk, c.msk16 = o.msk16;
    return c;
}

// The texture row iv of a copy, read once for the rows that share it.
template <int TK>
struct RowCache {
    int iv[2] = {-1, -1};
    int next = 0;
    alignas(16) uint32_t data[2][MAX_COPY + 4];
    const uint32_t* get(const FastTex& f, int row, int iu0, int n) {
        // The other slot is the next to go, so the row just got stays
        // while the row below it is read.
        for (int i = 0; i < 2; i++)
            if (iv[i] == row) {
                next = i ^ 1;
                return data[i];
            }
        int slot = next;
        next ^= 1;
        iv[slot] = row;
        const Level& l = f.l;
        uint32_t r = static_cast<uint32_t>(row);
        fetch_row<TK>(f, l.base + (r >> l.hs) * l.rowpages, (r & l.hm) << l.ws, iu0, n, data[slot]);
        return data[slot];
    }
};

// A flat textured UV sprite that copies texels one to one (U stepping one
// texel a pixel from a texel centre, no wrap across it, the texel written as
// it is): rows are filtered from texture rows read once each. val, dy and g
// are draw_sprite's; the values each row starts from are the ones span()
// would give. False leaves the sprite to the spans.
template <int TK, bool BIL, int FK>
bool sprite_copy(const State& st, int px0, int px1, int py0, int py1, double* val, const double* dy, const Grad& g) {
    const int n = px1 - px0;
    if (n > MAX_COPY) return false;
    const double* dval = g.d;
    int64_t f[4];
    for (int k = FR; k <= FA; k++) f[k] = to_fixed(val[FIXED_FROM[k]] + dval[FIXED_FROM[k]] * 0, 0x1p50) + 64;
    const int r0 = channel(f[FR]), g0 = channel(f[FG]), b0 = channel(f[FB]), a0 = channel(f[FA]);
    const Tfx tfx = flat_tfx(st.tex.tfx, r0, g0, b0, a0);
    if (tfx != TFX_DECAL || g.fd[FU] != (int64_t{16} << 16)) return false;
    PixelOut o = pixel_out(st, py0, a0, !st.tex.tcc);
    if (o.blend) return false;
    const int u = static_cast<int>(to_fixed(val[AU] + dval[AU] * 0, 0x1p50) >> 16);
    if (BIL && ((u - 8) & 15) != 0) return false;
    const int iu0 = BIL ? (u - 8) >> 4 : u >> 4;
    const FastTex tex = st.ftex;
    uint8_t* m = mem();
    if (!wrap_keeps(tex.uclamp, tex.ua, tex.ub, iu0, iu0 + n - 1)) return false;
    const CopyOut co = copy_out(st, o, a0);
    RowCache<TK> cache;
    sprite_rows(st, py0, py1, val, dy, [&](int y) {
        int v = static_cast<int>(to_fixed(val[AV] + dval[AV] * 0, 0x1p50) >> 16);
        const uint32_t *ta, *tb = nullptr;
        uint32_t fv = 0;
        if constexpr (BIL) {
            int bv = v - 8;
            fv = static_cast<uint32_t>(bv & 15);
            const uint32_t r0 = fast_wrap(bv >> 4, tex.vclamp, tex.va, tex.vb);
            const uint32_t r1 = fast_tap1(r0, bv >> 4, fv, tex.vclamp, tex.va, tex.vb);
            ta = cache.get(tex, static_cast<int>(r0), iu0, n);
            tb = cache.get(tex, static_cast<int>(r1), iu0, n);
        } else {
            ta = cache.get(tex, static_cast<int>(fast_wrap(v >> 4, tex.vclamp, tex.va, tex.vb)), iu0, n);
        }
        const int* dm = st.dither ? st.dm[y & 3] : NO_DITHER;
        filter_store<BIL, FK>(m, co, dm, ta, tb, fv, st.fb.row(static_cast<uint32_t>(y)), px0, n);
        t_pixels += static_cast<uint64_t>(n);
    });
    return true;
}


// The same for one span of any primitive whose V does not change along it.
template <int TK, bool BIL, int FK>
bool copy_rows(const State& st, Span& sp, const PixelOut& o, const FastTex& tex, const Row& frow, uint32_t fv,
               const uint32_t* rows, int a) {
    const int n = sp.xb - sp.xa;
    if (n > MAX_COPY) return false;
    int u = static_cast<int>(sp.fv[FU] >> 16);
    int iu0 = BIL ? (u - 8) >> 4 : u >> 4;
    if (!wrap_keeps(tex.uclamp, tex.ua, tex.ub, iu0, iu0 + n - 1)) return false;
    alignas(16) uint32_t ta[MAX_COPY + 4], tb[MAX_COPY + 4];
    fetch_row<TK>(tex, rows[0], rows[1], iu0, n, ta);
    if constexpr (BIL) fetch_row<TK>(tex, rows[2], rows[3], iu0, n, tb);
    filter_store<BIL, FK>(mem(), copy_out(st, o, a), o.dm, ta, tb, fv, frow, sp.xa, n);
    t_pixels += static_cast<uint64_t>(n);
    return true;
}

// The two texture rows (one when not filtering) a constant V reads, with
// its weight: resolved once for a span whose V does not change.
struct TexRows {
    uint32_t r0, t0, r1, t1, fv;
};

template <bool BIL>
TexRows tex_rows(const FastTex& tex, int v) {
    const Level& l = tex.l;
    uint32_t fv = 0, iv0, iv1;
    if constexpr (BIL) {
        int bv = v - 8;
        fv = static_cast<uint32_t>(bv & 15);
        iv0 = fast_wrap(bv >> 4, tex.vclamp, tex.va, tex.vb);
        iv1 = fast_tap1(iv0, bv >> 4, fv, tex.vclamp, tex.va, tex.vb);
    } else {
        iv0 = iv1 = fast_wrap(v >> 4, tex.vclamp, tex.va, tex.vb);
    }
    return {l.base + (iv0 >> l.hs) * l.rowpages, (iv0 & l.hm) << l.ws, l.base + (iv1 >> l.hs) * l.rowpages,
            (iv1 & l.hm) << l.ws, fv};
}

template <int TK, bool FST, bool BIL, int ZK, bool IIP>
bool span_steps(const State& st, const Span& sp);

template <int TK, bool BIL, bool ABE, int FK>
void span_sprite_row(const State& st, Span& sp, PixelOut& o, int r, int g, int b, int a, Tfx tfx) {
    const int xa = sp.xa, xb = sp.xb;
    uint8_t* m = mem();
    const Row frow = st.fb.row(static_cast<uint32_t>(sp.y));
    const FastTex tex = st.ftex;
    const bool tcc = st.tex.tcc;
    int64_t fu = sp.fv[FU];
    const int64_t du = sp.fd[FU];
    const TexRows tr = tex_rows<BIL>(tex, static_cast<int>(sp.fv[FV] >> 16));
    const uint32_t r0 = tr.r0, t0 = tr.t0, r1 = tr.r1, t1 = tr.t1, fv = tr.fv;
    // U stepping whole texels from a texel centre keeps the horizontal
    // weight at 0 for the whole span.
    const bool two = BIL && du == (int64_t{16} << 16) && ((static_cast<int>(fu >> 16) - 8) & 15) == 0;
    if (tfx == TFX_DECAL && !o.blend && du == (int64_t{16} << 16) && (two || !BIL) &&
        copy_rows<TK, BIL, FK>(st, sp, o, tex, frow, fv, std::array<uint32_t, 4>{r0, t0, r1, t1}.data(), a))
        return;
    // Other rows (scaled, filtered off texel centres, blended) in steps
    // where the state allows.
    if constexpr (FK == SZ32 && TK != TK8)
        if (st.apart && span_steps<TK, true, BIL, -1, false>(st, sp)) return;
    auto run = [&](auto two_taps) {
        constexpr bool TWO = decltype(two_taps)::value;
        for (int px = xa; px < xb; px++, fu += du) {
            uint32_t tx = row_sample<TK, BIL, TWO>(tex, r0, t0, r1, t1, fv, static_cast<int>(fu >> 16));
            int pr = r, pg = g, pb = b, pa = a;
            modulate_or_decal(tx, tfx, tcc, pr, pg, pb, pa);
            put_pixel<FK, ABE>(m, frow.at(static_cast<uint32_t>(px)), o, px, pr, pg, pb, pa);
        }
    };
    if (two)
        run(std::true_type{});
    else
        run(std::false_type{});
    t_pixels += static_cast<uint64_t>(xb - xa);
}

// A flat untextured span blended over a 32-bit frame (fades, tints,
// shadows): the frame row is read a page run at a time, blended four pixels
// at a time and stored back.
inline void flat_blend_row(const Row& frow, const PixelOut& o, int xa, int n, int r, int g, int b, int a) {
    uint8_t* m = mem();
    const FlatBlend fb = flat_blend(o, r, g, b, a);
    alignas(16) uint32_t px[MAX_COPY + 4];
    uint32_t addr[MAX_COPY + 4];
    for (int c0 = 0; c0 < n; c0 += MAX_COPY) {
        int len = n - c0 < MAX_COPY ? n - c0 : MAX_COPY;
        for (int i = 0; i < len;) {
            uint32_t x = static_cast<uint32_t>(xa + c0 + i);
            uint32_t pb = frow.base + (x >> frow.ws) * frow.page;
            int k = static_cast<int>(x & frow.wmask), run = static_cast<int>(frow.wmask) + 1 - k;
            if (run > len - i) run = len - i;
            for (int j = 0; j < run; j++) {
                addr[i + j] = (pb + frow.row[k + j]) & frow.amask;
                px[i + j] = rd32(m, addr[i + j]);
            }
            i += run;
        }
        for (int i = 0; i < len; i += 4) {
            const __m128i cd = _mm_load_si128(reinterpret_cast<const __m128i*>(px + i));
            _mm_store_si128(reinterpret_cast<__m128i*>(px + i), flat_blend4(fb, cd));
        }
        for (int i = 0; i < len; i++) wr32(m, addr[i], px[i]);
    }
    t_pixels += static_cast<uint64_t>(n);
}

template <int ZK>
[[gnu::always_inline]] inline void write_z(uint8_t* m, uint32_t za, uint32_t old, uint32_t z) {
    if constexpr (ZK == SZ16)
        wr16(m, za, static_cast<uint16_t>(z));
    else
        wr32(m, za, ZK == SZ24 ? (old & 0xff000000u) | z : z);
}

// The bytes [lo, hi) a row's pages take for columns x0 .. x0 + n - 1; false
// when they wrap around the end of memory.
inline bool row_span(const Row& r, int x0, int n, uint32_t& lo, uint32_t& hi) {
    lo = r.base + (static_cast<uint32_t>(x0) >> r.ws) * r.page;
    hi = r.base + (static_cast<uint32_t>(x0 + n - 1) >> r.ws) * r.page + r.page;
    return hi <= GS_MEM_SIZE;
}

inline bool apart(uint32_t a0, uint32_t a1, uint32_t b0, uint32_t b1) { return a1 <= b0 || b1 <= a0; }

// The alpha byte a flat colour's texel function makes of each of the 256
// texels of a palette, FBA included (tex_fn's alpha lane: a MODULATE
// product of two bytes fits 16 bits), kept while the palette's entries and
// the function stay the same.
inline const uint8_t* alpha_lut(const uint32_t* pal, Tfx tfx, bool tcc, int a, uint32_t fba) {
    struct Lut {
        bool valid = false;
        uint32_t key = 0;
        uint32_t pal[256];
        uint8_t out[256];
    };
    static thread_local Lut l;
    const uint32_t key = static_cast<uint32_t>(tfx) | uint32_t{tcc} << 2 | static_cast<uint32_t>(a) << 3 | (fba >> 20);
    if (l.valid && l.key == key && (!tcc || std::memcmp(l.pal, pal, sizeof l.pal) == 0)) return l.out;
    for (int k = 0; k < 256; k++) {
        const int ta = static_cast<int>(pal[k] >> 24);
        const int v = !tcc ? a : tfx == TFX_MODULATE ? std::min((a * ta) >> 7, 255) : ta;
        l.out[k] = static_cast<uint8_t>(v | static_cast<int>(fba >> 24));
    }
    std::memcpy(l.pal, pal, sizeof l.pal);
    l.key = key, l.valid = true;
    return l.out;
}

// A sprite row over a 32-bit frame with a constant V and Z, U stepping one
// texel a pixel with no wrap inside it (two taps when bilinear), depth-tested
// or blended: the depth test of the row first, then its texture rows read in
// order, filtered, modulated and blended four pixels at a time with SSE2, and
// the pixels that passed stored. Lane by lane the arithmetic of row_sample,
// modulate_or_decal and put_pixel (see flat_blend_row for the blend's
// product). Taking the row in steps changes the order of reads and writes,
// so rows whose frame, Z and texture pages meet are left to the pixel loop.
template <int TK, bool BIL, int ZK>
bool sprite_blend_row(const State& st, const Span& sp, const PixelOut& o, const FastTex& tex, const Row& frow,
                      const TexRows& tr, int r, int g, int b, int a, Tfx tfx, const FastConst* atest = nullptr) {
    const int xa = sp.xa, n = sp.xb - sp.xa;
    if (n > MAX_COPY || sp.fd[FU] != (int64_t{16} << 16) || (ZK >= 0 && sp.fd[FZ] != 0)) return false;
    const int u = static_cast<int>(sp.fv[FU] >> 16);
    if (BIL && ((u - 8) & 15) != 0) return false;
    const int iu0 = BIL ? (u - 8) >> 4 : u >> 4;
    if (!wrap_keeps(tex.uclamp, tex.ua, tex.ub, iu0, iu0 + n - 1)) return false;
    const Level& l = tex.l;
    const Row zrow = st.zb.row(static_cast<uint32_t>(sp.y));
    uint32_t f0, f1, z0 = 0, z1 = 0, a0 = 0, a1 = 0, b0 = 0, b1 = 0;
    const Row ra{l.table + tr.t0, tr.r0, l.page, l.wm, l.amask, l.ws, l.quads, false};
    const Row rb{l.table + tr.t1, tr.r1, l.page, l.wm, l.amask, l.ws, l.quads, false};
    // A row whose every pixel reads a byte of its own word and no other (an
    // alpha remapped in place through a CLUT) reads each word before it
    // writes it in any order: its texture row may be its frame row.
    const bool own = !BIL && iu0 == xa && ra.row == frow.row && ra.page == frow.page && ra.ws == frow.ws &&
                     ra.amask == frow.amask && tr.r0 - frow.base < 4;
    // A decoded texture lies apart from local memory.
    const bool lin = tex.linear;
    if (!row_span(frow, xa, n, f0, f1) ||
        (!lin && (!row_span(ra, iu0, n, a0, a1) || !row_span(rb, iu0, n, b0, b1) ||
                  (!own && (!apart(f0, f1, a0, a1) || !apart(f0, f1, b0, b1))))))
        return false;
    if constexpr (ZK >= 0)
        if (!row_span(zrow, xa, n, z0, z1) || !apart(z0, z1, f0, f1) ||
            (!lin && (!apart(z0, z1, a0, a1) || !apart(z0, z1, b0, b1))))
            return false;
    uint8_t* m = mem();
    if constexpr (TK == TK8 && ZK < 0) {
        // An alpha remapped in place with the colour masked: each word's
        // alpha byte becomes a table's entry for its own index.
        if (own && !atest && !o.blend && o.msk == 0x00ffffffu) {
            const uint8_t* lut = alpha_lut(tex.pal, tfx, st.tex.tcc, a, o.fba);
            const ptrdiff_t ix = (tex.m - m) + static_cast<ptrdiff_t>(tr.r0 - frow.base);
            auto put = [&](uint8_t* p) { p[3] = lut[p[ix]]; };
            row_walk(frow, m, xa, n, [&](int, uint8_t* p) { put(p); },
                     [&](int, uint8_t* pg, const uint16_t* t) {
                         uint8_t* p = pg + *t;
                         put(p), put(p + 4), put(p + 16), put(p + 20);
                     });
            t_pixels += static_cast<uint64_t>(n);
            return true;
        }
    }
    // The depth test and Z write of the whole row.
    alignas(16) uint8_t pass[MAX_COPY + 4];
    int passed = n;
    if constexpr (ZK >= 0) {
        const int64_t zf = sp.fv[FZ] >> 16;
        const uint32_t z = zf < 0 ? 0 : zf > st.zmax ? st.zmax : static_cast<uint32_t>(zf);
        const Ztst ztst = st.ztst;
        const bool zwrite = st.fast_zwrite;
        passed = 0;
        auto test = [&](int i, uint8_t* p) {
            uint32_t zw = ZK == SZ16 ? rd16(p, 0) : rd32(p, 0);
            uint32_t zold = ZK == SZ24 ? zw & 0xffffff : zw;
            bool ok = depth_pass(ztst, z, zold);
            pass[i] = ok;
            passed += ok;
            if (ok && zwrite) write_z<ZK>(p, 0, zw, z);
        };
        // A group of four 32-bit Z values is two 8-byte halves: tested in
        // lanes (unsigned, by flipping the sign bits), and written back
        // whole, the failing lanes with the values they held.
        const __m128i sign = _mm_set1_epi32(ZK == SZ32 ? INT32_MIN : 0);
        const __m128i zs = _mm_xor_si128(_mm_set1_epi32(static_cast<int>(z)), sign);
        const __m128i low24 = _mm_set1_epi32(ZK == SZ24 ? 0xffffff : -1);
        const __m128i znew = _mm_set1_epi32(static_cast<int>(z));
        row_walk(zrow, m, xa, n, test, [&](int i, uint8_t* pg, const uint16_t* t) {
            uint8_t* p = pg + *t;
            if constexpr (ZK == SZ16) {
                test(i, p), test(i + 1, p + 4), test(i + 2, p + 16), test(i + 3, p + 20);
            } else {
                const __m128i old = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                                       _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 16)));
                const __m128i zo = _mm_xor_si128(_mm_and_si128(old, low24), sign);
                const __m128i lt = _mm_cmplt_epi32(zs, zo);
                const __m128i ok = ztst == ZTST_ALWAYS   ? _mm_cmpeq_epi32(zs, zs)
                                   : ztst == ZTST_GEQUAL ? _mm_andnot_si128(lt, _mm_cmpeq_epi32(zs, zs))
                                   : ztst == ZTST_GREATER ? _mm_cmpgt_epi32(zs, zo)
                                               : _mm_setzero_si128();
                const int bits = _mm_movemask_ps(_mm_castsi128_ps(ok));
                // Bit k of bits as byte k.
                const uint32_t bytes = static_cast<uint32_t>(((bits * 0x204081) & 0x01010101));
                std::memcpy(pass + i, &bytes, 4);
                passed += count4(bits);
                if (bits && zwrite) {
                    __m128i w = ZK == SZ24 ? _mm_or_si128(_mm_andnot_si128(low24, old), znew) : znew;
                    w = _mm_or_si128(_mm_and_si128(ok, w), _mm_andnot_si128(ok, old));
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), w);
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16), _mm_unpackhi_epi64(w, w));
                }
            }
        });
        if (!passed) return true;
    }
    alignas(16) uint32_t ta[MAX_COPY + 4], tb[MAX_COPY + 4], cd[MAX_COPY + 4], out[MAX_COPY + 4];
    // A V weight of 0 (V at texel centres, as in 1:1 sprites) gives the
    // first row's texels exactly: (16 c0 + 0 c1) >> 4.
    const bool two_rows = BIL && tr.fv != 0;
    fetch_row<TK>(tex, tr.r0, tr.t0, iu0, n, ta);
    if (two_rows) fetch_row<TK>(tex, tr.r1, tr.t1, iu0, n, tb);
    // The frame row: the blend's Cd, and the bits FBMSK keeps.
    const bool read_frame = o.blend || o.msk;
    if (read_frame)
        row_walk(
            frow, static_cast<const uint8_t*>(m), xa, n, [&](int i, const uint8_t* p) { std::memcpy(cd + i, p, 4); },
            [&](int i, const uint8_t* pg, const uint16_t* t) {
                std::memcpy(cd + i, pg + *t, 8);
                std::memcpy(cd + i + 2, pg + *t + 16, 8);
            });
    const bool tcc = st.tex.tcc;
    const __m128i zero = _mm_setzero_si128();
    const __m128i w0 = _mm_set1_epi16(static_cast<short>(16 - tr.fv)), w1 = _mm_set1_epi16(static_cast<short>(tr.fv));
    const short sr = static_cast<short>(r), sg = static_cast<short>(g), sb = static_cast<short>(b),
                sa = static_cast<short>(a);
    const __m128i colour = _mm_setr_epi16(sr, sg, sb, sa, sr, sg, sb, sa);
    // Alpha lanes: the texel's (TCC) or the vertex's.
    const __m128i alpha_lane = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    const __m128i tmask = tcc ? zero : alpha_lane;
    const __m128i cfix = _mm_set1_epi16(static_cast<short>(o.fix)), half = _mm_set1_epi16(0x80);
    const __m128i fba = _mm_set1_epi32(static_cast<int>(o.fba)), msk = _mm_set1_epi32(static_cast<int>(o.msk));
    const __m128i aref = _mm_set1_epi32(atest ? atest->aref : 0);
    // Two pixels in 16-bit lanes: the texel modulated or as it is, then blended.
    auto pixel2 = [&](__m128i t, __m128i d) __attribute__((always_inline)) {
        const __m128i s = tex_fn(colour, t, tfx, tmask);
        if (!o.blend) return s;
        __m128i v = blend(o, s, d, cfix);
        if (o.pabe) {
            __m128i plain = _mm_cmplt_epi16(all_alpha(s), half);   // As < 0x80: not blended
            v = _mm_or_si128(_mm_and_si128(plain, s), _mm_andnot_si128(plain, v));
        }
        // The source alpha is written as it is.
        return _mm_or_si128(_mm_andnot_si128(alpha_lane, v), _mm_and_si128(alpha_lane, s));
    };
    for (int i = 0; i < n; i += 4) {
        __m128i p = _mm_load_si128(reinterpret_cast<const __m128i*>(ta + i));
        __m128i lo = _mm_unpacklo_epi8(p, zero), hi = _mm_unpackhi_epi8(p, zero);
        if (two_rows) {
            __m128i q = _mm_load_si128(reinterpret_cast<const __m128i*>(tb + i));
            lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(lo, w0), _mm_mullo_epi16(_mm_unpacklo_epi8(q, zero), w1)), 4);
            hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(hi, w0), _mm_mullo_epi16(_mm_unpackhi_epi8(q, zero), w1)), 4);
        }
        __m128i d = read_frame ? _mm_load_si128(reinterpret_cast<const __m128i*>(cd + i)) : zero;
        __m128i px = _mm_packus_epi16(pixel2(lo, _mm_unpacklo_epi8(d, zero)), pixel2(hi, _mm_unpackhi_epi8(d, zero)));
        if constexpr (ZK < 0) {
            // The alpha test on the source alpha (written as it is): a
            // failing pixel is not written.
            if (atest) {
                const int valid = n - i >= 4 ? 15 : (1 << (n - i)) - 1;
                const int bits =
                    valid & _mm_movemask_ps(_mm_castsi128_ps(alpha_pass4(atest->atst, _mm_srli_epi32(px, 24), aref)));
                const uint32_t bytes = static_cast<uint32_t>(((bits * 0x204081) & 0x01010101));
                std::memcpy(pass + i, &bytes, 4);
                passed -= count4(valid) - count4(bits);
            }
        }
        px = _mm_or_si128(px, fba);
        if (o.msk) px = _mm_or_si128(_mm_andnot_si128(msk, px), _mm_and_si128(msk, d));
        _mm_store_si128(reinterpret_cast<__m128i*>(out + i), px);
    }
    const bool some = ZK >= 0 || atest;
    auto one = [&](int i, uint8_t* p) {
        if (!some || pass[i]) std::memcpy(p, out + i, 4);
    };
    row_walk(frow, m, xa, n, one, [&](int i, uint8_t* pg, const uint16_t* t) {
        uint8_t* p = pg + *t;
        uint32_t all = 1;
        if (some) std::memcpy(&all, pass + i, 4), all = all == 0x01010101u;
        if (all) {
            std::memcpy(p, out + i, 8);
            std::memcpy(p + 16, out + i + 2, 8);
        } else {
            one(i, p), one(i + 1, p + 4), one(i + 2, p + 16), one(i + 3, p + 20);
        }
    });
    t_pixels += static_cast<uint64_t>(passed);
    return true;
}

inline Colours colours_of(const int64_t* fd, bool fits) {
    Colours c;
    const __m128i d = _mm_setr_epi32(low32(fd[FR]), low32(fd[FG]), low32(fd[FB]), low32(fd[FA]));
    c.off[0] = _mm_setzero_si128();
    c.off[1] = d;
    c.off[2] = _mm_add_epi32(d, d);
    c.off[3] = _mm_add_epi32(c.off[2], d);
    c.d4 = _mm_slli_epi32(d, 2);
    c.fits = fits;
    return c;
}

// The colours of pixels i0 .. i0 + n - 1 of a span; out holds n rounded up
// to eight.
[[gnu::always_inline]] inline void colours(const Colours& c, const Span& sp, int i0, int n, uint32_t* out) {
    const int64_t* fv = sp.fv;
    const int64_t* fd = sp.fd;
    if (!c.fits) {
        for (int i = i0; i < i0 + n; i++)
            out[i - i0] = static_cast<uint32_t>(channel(fv[FR] + fd[FR] * i)) |
                          static_cast<uint32_t>(channel(fv[FG] + fd[FG] * i)) << 8 |
                          static_cast<uint32_t>(channel(fv[FB] + fd[FB] * i)) << 16 |
                          static_cast<uint32_t>(channel(fv[FA] + fd[FA] * i)) << 24;
        return;
    }
    __m128i p = _mm_setr_epi32(low32(fv[FR] + fd[FR] * i0), low32(fv[FG] + fd[FG] * i0),
                               low32(fv[FB] + fd[FB] * i0), low32(fv[FA] + fd[FA] * i0));
    if (n > 8 && simd.avx2 && simd.wide) return colours_wide(c, p, n, out);
    for (int i = 0; i < n; i += 4, p = _mm_add_epi32(p, c.d4)) {
        __m128i a = _mm_packs_epi32(_mm_srai_epi32(p, 16), _mm_srai_epi32(_mm_add_epi32(p, c.off[1]), 16));
        __m128i b = _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(p, c.off[2]), 16),
                                    _mm_srai_epi32(_mm_add_epi32(p, c.off[3]), 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
    }
}

// n 32-bit pixels from x0 of a frame row, a page run at a time.
[[gnu::always_inline]] inline void store_row32(uint8_t* m, const Row& r, int x0, int n, const uint32_t* px,
                                               uint32_t orv) {
    const __m128i o4 = _mm_set1_epi32(static_cast<int>(orv));
    row_walk(
        r, m, x0, n, [&](int i, uint8_t* p) { wr32(p, 0, px[i] | orv); },
        [&](int i, uint8_t* pg, const uint16_t* t) {
            __m128i c = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i)), o4);
            uint8_t* p = pg + *t;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p), c);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16), _mm_srli_si128(c, 8));
        });
}

// The pixels of one span for the fast loops; returns the pixels written.
// TK: -1 untextured; ZK: -1 no depth test, else the Z storage; IIP: the
// colour changes along the span; FGA: fog and an alpha test that drops
// failing pixels, or that test alone (only with IIP, where the colour is
// read per pixel; see FGA_NONE); FK: the
// frame's storage (32-bit, or 16-bit with dithering). gc makes the Gouraud
// colours.
template <int TK, bool FST, bool BIL, int ZK, bool ABE, bool IIP, int FGA, int FK>
[[gnu::always_inline]] inline uint64_t fast_pixels(uint8_t* m, const FastConst& c, const PixelOut& o,
                                                   const FastTex& tex, const TexRows& rows, bool fixed_v,
                                                   const Row& frow, const Row& zrow, const Span& sp,
                                                   const Colours& gc, int r0, int g0, int b0, int a0) {
    const int xa = sp.xa, xb = sp.xb;
    // Untextured Gouraud pixels into a 32-bit frame store the colour as made.
    constexpr bool PLAIN = IIP && TK < 0 && !ABE && !FGA && FK == SZ32;
    const uint32_t msk = o.msk;
    [[maybe_unused]] alignas(32) uint32_t col[IIP ? COLOUR_RUN + 8 : 1];
    // (Through a frame mask or the destination alpha test they go a pixel
    // at a time.)
    if constexpr (PLAIN && ZK < 0) {
        if (!msk && !c.date) {
            for (int x0 = xa; x0 < xb; x0 += COLOUR_RUN) {
                const int n = xb - x0 < COLOUR_RUN ? xb - x0 : COLOUR_RUN;
                colours(gc, sp, x0 - xa, n, col);
                store_row32(m, frow, x0, n, col, o.fba);
            }
            return static_cast<uint64_t>(xb - xa);
        }
    }
    int64_t fz = sp.fv[FZ], fu = sp.fv[FU], fvv = sp.fv[FV], ff = sp.fv[FF];
    const int64_t dz = sp.fd[FZ], du = sp.fd[FU], dv = sp.fd[FV], dff = sp.fd[FF];
    float s = sp.s, t = sp.t, q = sp.q;
    const float ds = sp.ds, dt = sp.dt, dq = sp.dq;
    const Tfx tfx = c.tfx;
    const bool tcc = c.tcc, zwrite = c.zwrite;
    const Ztst ztst = c.ztst;
    const uint32_t zmax = c.zmax;
    const bool fge = c.fge, ate = c.ate;
    const Atst atst = c.atst;
    const int aref = c.aref;
    const Afail afail = c.afail;
    const bool date = c.date;
    const uint32_t dval = c.datm ? (FK == SZ16 ? 0x8000u : 0x80000000u) : 0;
    const int fog_r = c.fog_r, fog_g = c.fog_g, fog_b = c.fog_b;
    const uint32_t fba = o.fba;
    uint64_t written = 0;
    for (int x0 = xa; x0 < xb; x0 += COLOUR_RUN) {
        const int n = xb - x0 < COLOUR_RUN ? xb - x0 : COLOUR_RUN;
        if constexpr (IIP) colours(gc, sp, x0 - xa, n, col);
        for (int i = 0; i < n; i++, fz += dz, fu += du, fvv += dv, ff += dff, s += ds, t += dt, q += dq) {
            const int px = x0 + i;
            // The depth test goes first: a hidden pixel costs no texel.
            // Nothing is written before the Z write below, so reading early
            // is the same.
            [[maybe_unused]] uint32_t za = 0, zw = 0, z = 0;
            if constexpr (ZK >= 0) {
                za = zrow.at(static_cast<uint32_t>(px));
                int64_t zf = fz >> 16;
                z = zf < 0 ? 0 : zf > zmax ? zmax : static_cast<uint32_t>(zf);
                zw = ZK == SZ16 ? rd16(m, za) : rd32(m, za);
                uint32_t zold = ZK == SZ24 ? zw & 0xffffff : zw;
                if (!depth_pass(ztst, z, zold)) continue;
            }
            // The destination alpha test: like the depth test, a read before
            // any write of the pixel.
            if (date) {
                const uint32_t fa = frow.at(static_cast<uint32_t>(px));
                if ((FK == SZ16 ? rd16(m, fa) & 0x8000u : rd32(m, fa) & 0x80000000u) != dval) continue;
            }
            if constexpr (PLAIN) {
                uint32_t addr = frow.at(static_cast<uint32_t>(px));
                if (zwrite) write_z<ZK>(m, za, zw, z);
                put32(m, addr, col[i] | fba, msk);
                written++;
                continue;
            }
            [[maybe_unused]] bool zok = true;
            [[maybe_unused]] uint32_t keep = 0;
            int r = r0, g = g0, b = b0, a = a0;
            if constexpr (IIP) {
                uint32_t cv = col[i];
                r = static_cast<int>(cv & 255), g = static_cast<int>((cv >> 8) & 255),
                b = static_cast<int>((cv >> 16) & 255), a = static_cast<int>(cv >> 24);
            }
            if constexpr (TK >= 0) {
                uint32_t tx;
                if constexpr (FST) {
                    if (fixed_v)
                        tx = row_sample<TK, BIL, false>(tex, rows.r0, rows.t0, rows.r1, rows.t1, rows.fv,
                                                        static_cast<int>(fu >> 16));
                    else
                        tx = fast_sample<TK, BIL>(tex, static_cast<int>(fu >> 16), static_cast<int>(fvv >> 16));
                } else {
                    float iq = q != 0 ? 1.0f / q : 1e30f;
                    tx = fast_sample<TK, BIL>(tex, fixed16(s * iq * tex.tws), fixed16(t * iq * tex.ths));
                }
                modulate_or_decal(tx, tfx, tcc, r, g, b, a);
            }
            if constexpr (FGA != FGA_NONE) {
                if (FGA == FGA_FOG && fge) {
                    int f = channel(ff);
                    r = (f * r + (255 - f) * fog_r) >> 8;
                    g = (f * g + (255 - f) * fog_g) >> 8;
                    b = (f * b + (255 - f) * fog_b) >> 8;
                }
                if (ate && !alpha_test(atst, a, aref)) {
                    // AFAIL: KEEP drops the pixel, FB_ONLY keeps the frame
                    // only, ZB_ONLY the depth only, RGB_ONLY (a 32-bit
                    // frame's, see pick) the frame but its alpha.
                    if (afail == AFAIL_KEEP) continue;
                    if (afail == AFAIL_ZB_ONLY) {
                        if constexpr (ZK >= 0)
                            if (zwrite) write_z<ZK>(m, za, zw, z);
                        continue;
                    }
                    if (afail == AFAIL_RGB_ONLY) keep = 0xff000000u;
                    zok = false;
                }
            }
            uint32_t addr = frow.at(static_cast<uint32_t>(px));
            if constexpr (ZK >= 0) {
                if (zwrite && zok) write_z<ZK>(m, za, zw, z);
            }
            put_pixel<FK, ABE>(m, addr, o, px, r, g, b, a, keep);
            written++;
        }
    }
    return written;
}

// A triangle, or with row a span's one row, drawn in steps (gs_draw_stq.h):
// UV (FST) or STQ coordinates, or none (TK -1). A flat colour may make
// MODULATE a copy, and a fixed alpha the blend one.
template <int TK, bool FST, bool BIL, int ZK, bool IIP>
[[gnu::always_inline]] inline uint64_t steps_draw(const State& st, const Tri& t, const Span* row) {
    auto steps = [&](const StqConst& sc, __m128i flat) __attribute__((always_inline)) {
        return simd.avx2 && simd.bmi2 && simd.wide ? tri_stq_avx2<TK, BIL, ZK, IIP, FST>(st, t, sc, flat, row)
                                                   : tri_stq<TK, BIL, ZK, IIP, FST>(st, t, sc, flat, row);
    };
    if constexpr (IIP) {
        return steps(st.stq, _mm_setzero_si128());
    } else {
        StqConst sc = st.stq;
        const int r0 = channel(t.base[FR]), g0 = channel(t.base[FG]), b0 = channel(t.base[FB]),
                  a0 = channel(t.base[FA]);
        sc.c.tfx = flat_tfx(sc.c.tfx, r0, g0, b0, a0);
        sc.o = pixel_out(st, t.ya, a0, TK < 0 || !sc.c.tcc);
        return steps(sc, _mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(r0) | static_cast<uint32_t>(g0) << 8 |
                                                         static_cast<uint32_t>(b0) << 16 |
                                                         static_cast<uint32_t>(a0) << 24)));
    }
}

// A span in steps, as a triangle of one row whose planes are the span's
// values (gy 0): the same integers at every pixel. False where its colours
// pass 32 bits (lines' only).
template <int TK, bool FST, bool BIL, int ZK, bool IIP>
bool span_steps(const State& st, const Span& sp) {
    Tri t;
    int64_t gmax = 0;
    for (int k = 0; k < FIXED; k++) {
        t.base[k] = sp.fv[k] - sp.fd[k] * sp.xa, t.gx[k] = sp.fd[k], t.gy[k] = 0;
        if (k <= FA) {
            gmax = std::max(gmax, std::abs(sp.fd[k]));
            t.c32[0][k] = low32(t.base[k]), t.c32[1][k] = low32(t.gx[k]), t.c32[2][k] = 0;
        }
    }
    t.xa = sp.xa, t.xb = sp.xb, t.ya = sp.y, t.yb = sp.y + 1;
    t.gmax = gmax, t.ext = sp.xb - sp.xa + 2;
    t.inside = false, t.stq = false;
    std::memset(t.sdx, 0, sizeof t.sdx);
    std::memset(t.sdy, 0, sizeof t.sdy);
    if (IIP && !colours_fit(t)) return false;
    t_pixels += steps_draw<TK, FST, BIL, ZK, IIP>(st, t, &sp);
    return true;
}

template <int TK, bool FST, bool BIL, int ZK, bool ABE, bool IIP, int FGA, int FK>
void span_fast(const State& st, Span& sp) {
    const int xa = sp.xa, xb = sp.xb;
    const int64_t dv = sp.fd[FV];
    uint8_t* m = mem();
    const Row frow = st.fb.row(static_cast<uint32_t>(sp.y));
    const Row zrow = st.zb.row(static_cast<uint32_t>(sp.y));
    FastConst c = fast_const(st);
    const int r0 = channel(sp.fv[FR]), g0 = channel(sp.fv[FG]), b0 = channel(sp.fv[FB]), a0 = channel(sp.fv[FA]);
    if (!IIP) c.tfx = flat_tfx(c.tfx, r0, g0, b0, a0);
    PixelOut o = pixel_out(st, sp.y, a0, !IIP && (TK < 0 || !c.tcc));
    // The destination alpha test goes a pixel at a time.
    if constexpr (TK >= 0 && FST && !IIP && !FGA && FK == SZ32) {
        // Sprite rows other than plain copies (those are span_sprite_row's).
        if (dv == 0 && !c.date && (ZK >= 0 || o.blend || c.tfx == TFX_MODULATE)) {
            const FastTex& t = st.ftex;
            if (sprite_blend_row<TK, BIL, ZK>(st, sp, o, t, frow, tex_rows<BIL>(t, static_cast<int>(sp.fv[FV] >> 16)),
                                              r0, g0, b0, a0, c.tfx))
                return;
        }
    }
    if constexpr (TK >= 0 && FST && ZK < 0 && !IIP && !FGA) {
        if (dv == 0 && !c.date) return span_sprite_row<TK, BIL, ABE, FK>(st, sp, o, r0, g0, b0, a0, c.tfx);
    }
    // Sprite rows under an alpha test that drops what fails (the alpha
    // test's loops are Gouraud ones: a sprite's colour does not change
    // along its rows).
    if constexpr (TK >= 0 && FST && ZK < 0 && FGA == FGA_ATEST && FK == SZ32) {
        if (dv == 0 && !c.date && c.afail == AFAIL_KEEP && !(sp.fd[FR] | sp.fd[FG] | sp.fd[FB] | sp.fd[FA])) {
            const FastTex& t = st.ftex;
            const Tfx tfx = flat_tfx(c.tfx, r0, g0, b0, a0);
            const PixelOut fo = pixel_out(st, sp.y, a0, !c.tcc);
            if (sprite_blend_row<TK, BIL, ZK>(st, sp, fo, t, frow, tex_rows<BIL>(t, static_cast<int>(sp.fv[FV] >> 16)),
                                              r0, g0, b0, a0, tfx, &c))
                return;
        }
    }
    if constexpr (TK < 0 && ZK < 0 && !IIP && !FGA && ABE && FK == SZ32) {
        if (o.blend && !(o.pabe && a0 < 0x80) && !o.msk && !c.date)
            return flat_blend_row(frow, o, xa, xb - xa, r0, g0, b0, a0);
    }
    // UV textured spans, and untextured ones with a depth test, fog or an
    // alpha test, in steps where the state allows.
    if constexpr (FK == SZ32 && TK != TK8 && (TK >= 0 ? FST : ZK >= 0 || FGA)) {
        if (st.apart && span_steps<TK, FST, BIL, ZK, IIP>(st, sp)) return;
    }
    held_draw();   // pixels of this state held in steps land first
    FastTex tex;
    if constexpr (TK >= 0) tex = st.ftex;
    // A V that does not change along the span (sprites) reads the same
    // texture rows at every pixel.
    TexRows rows{};
    const bool fixed_v = FST && TK >= 0 && dv == 0;
    if constexpr (FST && TK >= 0)
        if (fixed_v) rows = tex_rows<BIL>(tex, static_cast<int>(sp.fv[FV] >> 16));
    Colours gc{};
    if constexpr (IIP) gc = colours_of(sp.fd, false);   // lines and points: a pixel a span
    t_pixels += fast_pixels<TK, FST, BIL, ZK, ABE, IIP, FGA, FK>(m, c, o, tex, rows, fixed_v, frow, zrow, sp, gc, r0,
                                                                 g0, b0, a0);
}

// A whole triangle through the fast loops: what depends only on the state
// and the flat colour is made once, not per row. Apart from tri_entry's
// row pairs, whose triangles then skip this one's set-up of its frame.
template <int TK, bool FST, bool BIL, int ZK, bool ABE, bool IIP, int FGA, int FK>
[[gnu::noinline]] void tri_fast(const State& st, const Tri& t) {
    // The steps are built for 32-bit texels (gs_draw_stq.h).
    if constexpr (TK == TK32 && FK == SZ32) {
        if (st.apart && (!IIP || colours_fit(t)))
            return void(t_pixels += steps_draw<TK, FST, BIL, ZK, IIP>(st, t, nullptr));
        stq_held_draw();   // this state's batch, before its pixels
    }
    uint8_t* m = mem();
    FastConst c = fast_const(st);
    const int r0 = channel(t.base[FR]), g0 = channel(t.base[FG]), b0 = channel(t.base[FB]), a0 = channel(t.base[FA]);
    if (!IIP) c.tfx = flat_tfx(c.tfx, r0, g0, b0, a0);
    PixelOut o = pixel_out(st, t.ya, a0, !IIP && (TK < 0 || !c.tcc));
    FastTex tex;
    if constexpr (TK >= 0) tex = st.ftex;
    const bool fixed_v = FST && TK >= 0 && t.gx[FV] == 0;
    Colours gc{};
    if constexpr (IIP) gc = colours_of(t.gx, colours_fit(t));
    Span sp;
    tri_steps(t, sp);
    uint64_t written = 0;
    tri_rows(st, t, [&](int y, int xa, int xb) {
        tri_span<(ZK >= 0), FGA == FGA_FOG, (FST && TK >= 0)>(t, y, xa, xb, sp);
        const Row frow = st.fb.row(static_cast<uint32_t>(y));
        if constexpr (FK == SZ16)
            if (st.dither) std::memcpy(o.dm, st.dm[y & 3], sizeof o.dm);
        if constexpr (TK < 0 && ZK < 0 && !IIP && !FGA && ABE && FK == SZ32) {
            if (o.blend && !(o.pabe && a0 < 0x80) && !o.msk && !c.date)
                return flat_blend_row(frow, o, xa, xb - xa, r0, g0, b0, a0);
        }
        TexRows rows{};
        if constexpr (FST && TK >= 0)
            if (fixed_v) rows = tex_rows<BIL>(tex, static_cast<int>(sp.fv[FV] >> 16));
        Row zrow{};
        if constexpr (ZK >= 0) zrow = st.zb.row(static_cast<uint32_t>(y));
        written += fast_pixels<TK, FST, BIL, ZK, ABE, IIP, FGA, FK>(m, c, o, tex, rows, fixed_v, frow, zrow, sp, gc,
                                                                    r0, g0, b0, a0);
    });
    t_pixels += written;
}

// Untextured Gouraud triangles into 32-bit frames as row pairs where they
// can be, the rest through tri_fast.
template <int TK, bool FST, bool BIL, int ZK, bool ABE, bool IIP, int FGA, int FK>
void tri_entry(const State& st, const Tri& t) {
    if constexpr (TK < 0 && ZK < 0 && !ABE && IIP && !FGA && FK == SZ32) {
        if (simd.avx2 && simd.wide && st.fb.l->pairs && !st.date && pairs_fit(st, t)) {
            const uint32_t fba = st.fba ? 0x80u << 24 : 0;
            // With AVX-512 the state takes tri_pairs_avx512 instead (see pick).
            return void(t_pixels += static_cast<uint64_t>(tri_pairs(st, t, fba)));
        }
    }
    tri_fast<TK, FST, BIL, ZK, ABE, IIP, FGA, FK>(st, t);
}

template <int TK, bool FST, bool BIL, int ZK, bool ABE, bool IIP, int FGA, int FK>
constexpr FastFns FAST{span_fast<TK, FST, BIL, ZK, ABE, IIP, FGA, FK>, tri_entry<TK, FST, BIL, ZK, ABE, IIP, FGA, FK>};

template <int TK, bool FST, bool BIL, int ZK, int FK>
const FastFns& pick_abe(bool abe, bool iip, int fga) {
    if (fga == FGA_FOG)
        return abe ? FAST<TK, FST, BIL, ZK, true, true, FGA_FOG, FK> : FAST<TK, FST, BIL, ZK, false, true, FGA_FOG, FK>;
    if (fga == FGA_ATEST)
        return abe ? FAST<TK, FST, BIL, ZK, true, true, FGA_ATEST, FK> : FAST<TK, FST, BIL, ZK, false, true, FGA_ATEST, FK>;
    if (abe)
        return iip ? FAST<TK, FST, BIL, ZK, true, true, FGA_NONE, FK> : FAST<TK, FST, BIL, ZK, true, false, FGA_NONE, FK>;
    return iip ? FAST<TK, FST, BIL, ZK, false, true, FGA_NONE, FK> : FAST<TK, FST, BIL, ZK, false, false, FGA_NONE, FK>;
}


}  // namespace

template <int TK, int FK, bool FST, bool BIL, int ZK>
const FastFns& fast_fns(bool abe, bool iip, int fga) {
    return pick_abe<TK, FST, BIL, ZK, FK>(abe, iip, fga);
}

template <int TK>
SpriteFn sprite_fn(bool bil, bool fk16) {
    if (bil) return fk16 ? sprite_copy<TK, true, SZ16> : sprite_copy<TK, true, SZ32>;
    return fk16 ? sprite_copy<TK, false, SZ16> : sprite_copy<TK, false, SZ32>;
}

}  // namespace gsdraw
