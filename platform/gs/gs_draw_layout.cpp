// The layouts of local memory as the rasteriser addresses them, and the
// pages a primitive reads and writes (for the queue's checks).
#include "platform/gs/gs_draw_internal.h"

namespace gsdraw {
namespace {

void fill_table(uint16_t* t, int psm, uint32_t w, uint32_t h) {
    for (uint32_t y = 0; y < h; y++)
        for (uint32_t x = 0; x < w; x++) t[y * w + x] = static_cast<uint16_t>(GsMemAddress(psm, 0, w / 64, x, y));
}

// Whether the row loops may take a layout's rows four pixels at a time
// (one look-up, then fixed offsets): checked on the table itself.
bool quads_of(const uint16_t* t, uint32_t w, uint32_t h) {
    for (uint32_t i = 0; i < w * h; i += 4)
        if (t[i + 1] != t[i] + 4 || t[i + 2] != t[i] + 16 || t[i + 3] != t[i] + 20) return false;
    return true;
}

bool halves_of(const uint16_t* t, uint32_t w, uint32_t h) {
    for (uint32_t i = 0; i < w * h; i += 16)
        for (uint32_t j = 0; j < 8; j++)
            if (t[i + j + 8] != t[i + j] + 2) return false;
    return true;
}

// Byte offsets of the pixels of an aligned group of eight in rows 2k and
// 2k + 1 of a 32-bit layout, from the group's first byte: pairs of pixels,
// the two rows alternating.
constexpr uint16_t PAIR_AT[2][8] = {{0, 4, 16, 20, 32, 36, 48, 52}, {8, 12, 24, 28, 40, 44, 56, 60}};

bool pairs_of(const uint16_t* t, uint32_t w, uint32_t h) {
    for (uint32_t y = 0; y < h; y += 2)
        for (uint32_t x = 0; x < w; x += 8) {
            uint32_t b = t[y * w + x];
            if (b % 64 || (y % 4 == 2 && b != t[(y - 2) * w + x] + 64u)) return false;
            for (uint32_t r = 0; r < 2; r++)
                for (uint32_t k = 0; k < 8; k++)
                    if (t[(y + r) * w + x + k] != b + PAIR_AT[r][k]) return false;
        }
    return true;
}

int layout_of(int psm) {
    switch (psm) {
    case GS_PSMCT32:
    case GS_PSMCT24:
    case GS_PSMT8H:
    case GS_PSMT4HL:
    case GS_PSMT4HH: return L32;
    case GS_PSMCT16: return L16;
    case GS_PSMCT16S: return L16S;
    case GS_PSMT8: return L8;
    case GS_PSMT4: return L4;
    case GS_PSMZ32:
    case GS_PSMZ24: return LZ32;
    case GS_PSMZ16: return LZ16;
    case GS_PSMZ16S: return LZ16S;
    default: return -1;
    }
}

}  // namespace

const Tables& tables() {
    static const Tables* t = [] {
        static Tables s;
        fill_table(s.t32, GS_PSMCT32, 64, 32);
        fill_table(s.t16, GS_PSMCT16, 64, 64);
        fill_table(s.t16s, GS_PSMCT16S, 64, 64);
        fill_table(s.t8, GS_PSMT8, 128, 64);
        fill_table(s.t4, GS_PSMT4, 128, 128);
        fill_table(s.z32, GS_PSMZ32, 64, 32);
        fill_table(s.z16, GS_PSMZ16, 64, 64);
        fill_table(s.z16s, GS_PSMZ16S, 64, 64);
        s.l[L32] = {s.t32, WS32, HS32, false, false, quads_of(s.t32, 64, 32), false, pairs_of(s.t32, 64, 32)};
        s.l[L16] = {s.t16, WS16, HS16, false, false, quads_of(s.t16, 64, 64), halves_of(s.t16, 64, 64), false};
        s.l[L16S] = {s.t16s, WS16, HS16, false, false, quads_of(s.t16s, 64, 64), halves_of(s.t16s, 64, 64), false};
        s.l[L8] = {s.t8, 7, 6, true, false, quads_of(s.t8, 128, 64), false, false};
        s.l[L4] = {s.t4, 7, 7, true, true, false, false, false};
        s.l[LZ32] = {s.z32, WS32, HS32, false, false, quads_of(s.z32, 64, 32), false, pairs_of(s.z32, 64, 32)};
        s.l[LZ16] = {s.z16, WS16, HS16, false, false, quads_of(s.z16, 64, 64), halves_of(s.z16, 64, 64), false};
        s.l[LZ16S] = {s.z16s, WS16, HS16, false, false, quads_of(s.z16s, 64, 64), halves_of(s.z16s, 64, 64), false};
        return &s;
    }();
    return *t;
}

Buffer buffer(int psm, uint32_t bp, uint32_t bw) {
    const Layout* l = &tables().l[layout_of(psm)];
    return Buffer{l, bp, l->wide ? bw >> 1 : bw};
}

int storage_of(int psm) {
    switch (psm) {
    case GS_PSMCT24:
    case GS_PSMZ24: return SZ24;
    case GS_PSMCT16:
    case GS_PSMCT16S:
    case GS_PSMZ16:
    case GS_PSMZ16S: return SZ16;
    default: return SZ32;
    }
}

bool frame_psm(int psm) {
    switch (psm) {
    case GS_PSMCT32:
    case GS_PSMCT24:
    case GS_PSMCT16:
    case GS_PSMCT16S:
    case GS_PSMZ32:
    case GS_PSMZ24:
    case GS_PSMZ16:
    case GS_PSMZ16S: return true;
    default: return false;
    }
}

Level level(const Buffer& b, int tw, int th) {
    Level l;
    l.table = b.l->table;
    l.page = b.l->nibble ? 16384 : 8192;
    l.base = b.bp * (b.l->nibble ? 512 : 256);
    l.rowpages = b.across * l.page;
    l.amask = b.l->nibble ? 2 * GS_MEM_SIZE - 1 : GS_MEM_SIZE - 1;
    l.ws = b.l->ws;
    l.hs = b.l->hs;
    l.quads = b.l->quads;
    l.wm = (1u << l.ws) - 1;
    l.hm = (1u << l.hs) - 1;
    l.tw = tw;
    l.th = th;
    return l;
}

// ---- Pages ----

namespace {

// The pages of a level's texel rectangle: page columns c0..c1 and page rows
// r0..r1, a page and the next when the base is not on a page boundary.
void level_pages(const Level& l, uint32_t c0, uint32_t c1, uint32_t r0, uint32_t r1, Pages& out) {
    uint32_t shift = l.amask == 2 * GS_MEM_SIZE - 1 ? 14 : 13;   // nibbles or bytes per page
    for (uint32_t r = r0; r <= r1; r++)
        for (uint32_t c = c0; c <= c1; c++) {
            uint32_t a = (l.base + r * l.rowpages + c * l.page) & l.amask;
            out.set(a >> shift);
            if (a & ((1u << shift) - 1)) out.set((a >> shift) + 1);
        }
}

// The texels lo..hi of one axis after its wrap mode, when they stay one
// range: clamps move both ends, a repeat that does not wrap keeps them.
bool wrapped_range(int& lo, int& hi, int mode, int size_log2, int minc, int maxc) {
    const int size = 1 << size_log2;
    switch (mode) {
    case 0: return lo >= 0 && hi < size;
    case 1: lo = std::clamp(lo, 0, size - 1), hi = std::clamp(hi, 0, size - 1); return true;
    case 2:
        if (minc > maxc) return false;
        lo = std::clamp(lo, minc, maxc), hi = std::clamp(hi, minc, maxc);
        return true;
    default: return false;
    }
}

}  // namespace

// The pages a state's texture may read: every level in use over its size
// (region modes up to 1024 texels).
void texture_pages(const State& st, Pages& out) {
    out.clear();
    if (!st.tme) return;
    const Texture& x = st.tex;
    int levels = x.mip ? x.mxl : 0;
    for (int n = 0; n <= levels; n++) {
        const Level& l = x.lv[n];
        uint32_t ue = x.wms >= 2 ? 1024 : 1u << l.tw, ve = x.wmt >= 2 ? 1024 : 1u << l.th;
        level_pages(l, 0, (ue - 1) >> l.ws, 0, (ve - 1) >> l.hs, out);
    }
}

namespace {

// The texels lo..hi that sample points between e0 and e1 (in sixteenths of
// a texel, either way round, give or take `margin`) read: when filtering,
// with their neighbours of non-zero weight (no sampler reads a texel of
// weight 0).
void texel_range(double e0, double e1, double margin, bool filter, int& lo, int& hi) {
    int f0 = static_cast<int>(std::floor(std::min(e0, e1) - margin));
    int f1 = static_cast<int>(std::floor(std::max(e0, e1) + margin));
    if (filter)
        lo = (f0 - 8) >> 4, hi = (f1 - 8 + 15) >> 4;
    else
        lo = f0 >> 4, hi = f1 >> 4;
}

// The texels lo..hi of one axis after its wrap mode as ranges: one, or two
// where a repeat wraps (the texture's last texels and its first); 0 when a
// mode does not keep them in ranges.
int wrapped_ranges(int lo, int hi, int mode, int size_log2, int minc, int maxc, int (&out)[2][2]) {
    const int size = 1 << size_log2;
    if (mode == 0 && (lo < 0 || hi >= size)) {
        if (hi - lo + 1 >= size) {
            out[0][0] = 0, out[0][1] = size - 1;
            return 1;
        }
        const int a = lo & (size - 1), b = hi & (size - 1);
        if (a <= b) {
            out[0][0] = a, out[0][1] = b;
            return 1;
        }
        out[0][0] = a, out[0][1] = size - 1, out[1][0] = 0, out[1][1] = b;
        return 2;
    }
    if (!wrapped_range(lo, hi, mode, size_log2, minc, maxc)) return 0;
    out[0][0] = lo, out[0][1] = hi;
    return 1;
}

// The pages of texels u0..u1 by t0..t1 of the first level after the wrap
// modes; false when a mode does not keep them in ranges.
bool box_pages(const Texture& x, int u0, int u1, int t0, int t1, Pages& out) {
    const Level& l = x.lv[0];
    int us[2][2], ts[2][2];
    const int nu = wrapped_ranges(u0, u1, x.wms, l.tw, x.minu, x.maxu, us);
    const int nt = wrapped_ranges(t0, t1, x.wmt, l.th, x.minv, x.maxv, ts);
    if (!nu || !nt) return false;
    out.clear();
    for (int i = 0; i < nu; i++)
        for (int j = 0; j < nt; j++)
            level_pages(l, static_cast<uint32_t>(us[i][0]) >> l.ws, static_cast<uint32_t>(us[i][1]) >> l.ws,
                        static_cast<uint32_t>(ts[j][0]) >> l.hs, static_cast<uint32_t>(ts[j][1]) >> l.hs, out);
    return true;
}

}  // namespace

// The pages a UV sprite reads: the texels of its first and last pixels on
// each axis after the wrap modes. The margin covers the rounding of the
// interpolation. Only for one level and modes that keep a range; false
// leaves the sprite to its state's pages.
bool sprite_texture_pages(const State& st, const GsVertex& v0, const GsVertex& v1, Pages& out) {
    const Texture& x = st.tex;
    if (!st.tme || !st.fst || x.mip) return false;
    out.clear();
    SpriteRect s;
    if (!sprite_rect(st, v0, v1, s)) return true;
    // Texels lo..hi for values a + d (p - p0) over pixels p = pa..pb.
    const bool filter = x.mag_bilinear || x.min_bilinear;
    auto texels = [filter](double a, double d, double p0, int pa, int pb, int& lo, int& hi) {
        texel_range(a + d * (pa - p0), a + d * (pb - p0), 1.0 / 32, filter, lo, hi);
    };
    int u0, u1, t0, t1;
    texels(v0.u, (v1.u - v0.u) / s.w, s.fx0, s.px0, s.px1 - 1, u0, u1);
    texels(v0.v, (v1.v - v0.v) / s.h, s.fy0, s.py0, s.py1 - 1, t0, t1);
    return box_pages(x, u0, u1, t0, t1, out);
}

// Whether every pixel of a UV sprite reads the texel at its own place and no
// other: the texture is the frame's own buffer (layout, base and width), U
// and V step one texel a pixel from the pixel's own texel (the rounding
// margin as above) with no wrap or clamp moving it, and nothing is
// filtered. Such a sprite reads each word in the row that writes it, just
// before it writes it (an alpha remapped through a CLUT in place).
bool sprite_in_place(const State& st, const GsVertex& v0, const GsVertex& v1) {
    const Texture& x = st.tex;
    if (!st.tme || !st.fst || x.mip || x.mag_bilinear || x.min_bilinear) return false;
    const Level& l = x.lv[0];
    if (st.fb.l->nibble || l.table != st.fb.l->table || l.base != st.fb.bp * 256 || l.rowpages != st.fb.across * 8192)
        return false;
    SpriteRect s;
    if (!sprite_rect(st, v0, v1, s)) return false;
    // Pixels pa..pb reading values a + d (p - p0).
    auto own = [](double a, double d, double p0, int pa, int pb, int mode, int size_log2, int minc, int maxc) {
        if (d != 16) return false;
        for (int p : {pa, pb}) {
            int lo, hi;
            const double e = a + d * (p - p0);
            texel_range(e, e, 1.0 / 32, false, lo, hi);
            if (lo != p || hi != p) return false;
        }
        int lo = pa, hi = pb;
        return wrapped_range(lo, hi, mode, size_log2, minc, maxc) && lo == pa && hi == pb;
    };
    return own(v0.u, (v1.u - v0.u) / s.w, s.fx0, s.px0, s.px1 - 1, x.wms, l.tw, x.minu, x.maxu) &&
           own(v0.v, (v1.v - v0.v) / s.h, s.fy0, s.py0, s.py1 - 1, x.wmt, l.th, x.minv, x.maxv);
}

// The pages a triangle reads: its pixels sample inside the box of its three
// vertices' texture coordinates (UV, or S/Q and T/Q with Q of one sign), so
// the texels of that box, after the wrap modes. The margin covers the
// rounding. UV: the planes' gradients err by half a unit of 16.16 and their
// base by one, at most 1/16 of a sixteenth over the 8,190 pixels a triangle
// can span; planes whose gradients would be clamped are not judged. STQ: the
// float steps, allowed for far beyond their error, and a whole texel more on
// each side, since the STQ steps read all four filter taps, weight 0 or not.
// Only for one level; false leaves the triangle to its state's pages.
bool triangle_texture_pages(const State& st, const GsVertex* v, Pages& out) {
    const Texture& x = st.tex;
    if (!st.tme || x.mip) return false;
    const Level& l = x.lv[0];
    const bool filter = x.mag_bilinear || x.min_bilinear;
    double emin[2], emax[2], margin;
    if (st.fst) {
        const int64_t ex1 = v[1].x - v[0].x, ey1 = v[1].y - v[0].y, ex2 = v[2].x - v[0].x, ey2 = v[2].y - v[0].y;
        const int64_t det = std::abs(ex1 * ey2 - ex2 * ey1);
        for (int k = 0; k < 2; k++) {
            auto c = [k](const GsVertex& w) { return static_cast<int64_t>(k ? w.v : w.u); };
            const int64_t d1 = c(v[1]) - c(v[0]), d2 = c(v[2]) - c(v[0]);
            if (std::abs(d1 * ey2 - d2 * ey1) >= det << 19 || std::abs(d2 * ex1 - d1 * ex2) >= det << 19) return false;
            emin[k] = static_cast<double>(std::min({c(v[0]), c(v[1]), c(v[2])}));
            emax[k] = static_cast<double>(std::max({c(v[0]), c(v[1]), c(v[2])}));
        }
        margin = 1.0 / 8;
    } else {
        // S/Q and T/Q of every pixel lie between the vertices' when Q keeps
        // one sign; steps of floats err by about a float's precision times
        // the steps at each of S, T and Q, which weighs more where Q is small.
        double qmin = INFINITY, qmax = 0, smax = 0;
        const bool negative = v[0].q < 0;
        for (int i = 0; i < 3; i++) {
            double q = v[i].q, s = v[i].s, t = v[i].t;
            if (!std::isfinite(q) || !std::isfinite(s) || !std::isfinite(t) || q == 0 || (q < 0) != negative) return false;
            qmin = std::min(qmin, std::fabs(q)), qmax = std::max(qmax, std::fabs(q));
            smax = std::max({smax, std::fabs(s), std::fabs(t)});
        }
        if (qmax > 64 * qmin) return false;
        const double ext = (std::max({v[0].x, v[1].x, v[2].x}) - std::min({v[0].x, v[1].x, v[2].x}) +
                            std::max({v[0].y, v[1].y, v[2].y}) - std::min({v[0].y, v[1].y, v[2].y})) / 16.0 + 4;
        const double eps = ext * 0x1p-20;
        const double size = 16.0 * (1 << std::max(l.tw, l.th));
        margin = 16 + size * eps * (smax / qmin) * (1 + qmax / qmin);
        if (!(margin < 1024)) return false;
        for (int k = 0; k < 2; k++) {
            const double scale = 16.0 * (1 << (k ? l.th : l.tw));
            emin[k] = INFINITY, emax[k] = -INFINITY;
            for (int i = 0; i < 3; i++) {
                double e = (k ? v[i].t : v[i].s) / v[i].q * scale;
                emin[k] = std::min(emin[k], e), emax[k] = std::max(emax[k], e);
            }
            if (std::fabs(emin[k]) > 0x1p24 || std::fabs(emax[k]) > 0x1p24) return false;
        }
    }
    int u0, u1, t0, t1;
    texel_range(emin[0], emax[0], margin, filter, u0, u1);
    texel_range(emin[1], emax[1], margin, filter, t0, t1);
    return box_pages(x, u0, u1, t0, t1, out);
}

bool buffer_pages(const Buffer& b, int x0, int x1, int y0, int y1, PageList& out) {
    const Layout& l = *b.l;
    if (b.across == 0 || static_cast<uint32_t>(x1) > b.across << l.ws) return false;
    uint32_t pr0 = static_cast<uint32_t>(y0) >> l.hs, pr1 = static_cast<uint32_t>(y1 - 1) >> l.hs;
    uint32_t pc0 = static_cast<uint32_t>(x0) >> l.ws, pc1 = static_cast<uint32_t>(x1 - 1) >> l.ws;
    if ((pr1 - pr0 + 1) * b.across > static_cast<uint32_t>(PAGES)) return false;
    uint64_t desc = static_cast<uint64_t>(l.table - tables().t32) << 40 | uint64_t{b.bp} << 20 | b.across;
    for (uint32_t r = pr0; r <= pr1; r++)
        for (uint32_t c = pc0; c <= pc1; c++) {
            uint32_t logical = r * b.across + c;
            if (out.n == PAGES) return false;
            out.page[out.n] = static_cast<uint16_t>(((b.bp >> 5) + logical) % PAGES);
            out.owner[out.n++] = desc << 12 ^ logical;
        }
    return true;
}

}  // namespace gsdraw
